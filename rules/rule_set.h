#pragma once

// Which rules a position is played by: the program's own (no castling, no en passant), or the
// orthodox rules with castling and en passant as the position's state allows them.
enum class RuleSet { Simple, Orthodox };

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/problem.h"
#include "solution/solution.h"

// What a two-mover is about, read from its phases: the set play, the virtual play of each try and
// the actual play of each key, compared defence by defence. Everything here works on a Solution
// built with SolveOptions::phases and never looks at a board; it sits between the solution and
// the front ends, which word what it finds.

enum class PhaseKind { Set, Try, Actual };

// One phase as the definitions see it: M(d) for each defence d, the threat, and for a try the
// replies that refute it (defences without a mate).
struct Phase {
    PhaseKind kind = PhaseKind::Set;
    std::optional<Move> move;                 // the try or the key; none for the set play
    std::optional<std::vector<Move>> threat;  // none for the set play and a checking first move
    std::vector<Variation> play;              // sorted by defence; a mate list may be empty
    std::vector<Move> refutations;
};

// `options` asking for what comparing the phases needs: every phase whole, the set play, every
// defence after a key.
SolveOptions withEveryPhase(SolveOptions options);

// The phases in the order set, tries, actual; the set play only where the solution has it. White
// to move only: Black to move has no phases.
std::vector<Phase> phasesOf(const Solution& solution);

// The mates after `defence` in `phase`; empty where the defence is not played there.
const std::vector<Move>& matesAfter(const Phase& phase, const Move& defence);

// Mates are compared between phases by the piece that mates, where it goes and what it becomes:
// a piece that the phase's first move moved is named by its square in the diagram, so that
// 1.Rxc5 Ka8 2.Rc8# keeps the set mate 1...Ka8 2.Rc8# by the same rook. These two convert a
// move of `phase` to that name and back.
Move moveAsInDiagram(const Phase& phase, const Move& move);
Move movePlayedIn(const Phase& phase, const Move& move);

enum class ThemeKind {
    ChangedMate,
    TransferredMate,
    ReciprocalChange,
    CyclicChange,
    LeGrand,
    Dombrovskis,
    Zagoruiko,
    Mutate,
    Waiter,
    BlockThreat,
    IncompleteBlock,
};

// Where a phase threatens, a Black move after which a threat mate still mates does not stop the
// threat: it is no defence there, and the definitions pass it over in that phase, as they pass
// over a refutation.
//
// One occurrence inside a theme, in the order the theme reads, each mate as it is played in the
// phase it is first named for (a Le Grand's B in the second phase):
//   changed mate, mutate      {d}, the mates of d in both phases
//   transferred mate          {d, e}, {A}: A after d in the first phase, after e in the second
//   reciprocal change         {d, e}, {A, B}: A, B after d, e first; B, A after them second
//   cyclic change             {d1..dn}, {A1..An}: A_i after d_i first, A_(i+1) second
//   Le Grand                  {d}, {A, B}: threats A first, B second; B after d first, A second
//   Dombrovskis               {d}, {A}: the try threatens A, d refutes it, A mates after d
//   Zagoruiko                 its defences, all their mates in its phases
//   incomplete block          the Black moves without a set mate
struct ThemeLink {
    std::vector<Move> defences;
    std::vector<Move> mates;
};

struct Theme {
    ThemeKind kind = ThemeKind::ChangedMate;
    std::vector<std::size_t> phases;  // indices into phasesOf, in phase order
    std::vector<ThemeLink> links;     // in the order of the defences
};

// Every theme of the phases: for each kind in the order of ThemeKind, each pair of phases (or,
// for the Zagoruiko, the largest set of them) in phase order.
std::vector<Theme> findThemes(const std::vector<Phase>& phases);

// The defences and the mates a theme names, each list sorted and without repeats.
std::vector<Move> themeDefences(const Theme& theme);
std::vector<Move> themeMates(const Theme& theme);

// "changedMate", "leGrand", ...; and the kind a name stands for.
const char* themeName(ThemeKind kind);
std::optional<ThemeKind> themeKindNamed(const std::string& name);

// What a first move is, by itself and against the diagram's set play.
struct KeyFeatures {
    bool check = false;
    bool capture = false;
    bool promotion = false;
    bool castling = false;
    bool enPassant = false;
    bool sacrifice = false;  // Black may capture the moved piece where it arrived
    // Squares (row * 8 + col) in the order of their names; none without a set play to compare
    // with, as when White is in check in the diagram.
    std::optional<std::vector<int>> flightsGiven;
    std::optional<std::vector<int>> flightsTaken;
    std::size_t threats = 0;  // how many mates the threat has
    std::vector<Move> duals;  // defences met by two or more mates
};

// The features of the first move of `phase` (a try or a key), with the set play of `phases` as
// the diagram's Black moves.
KeyFeatures keyFeaturesOf(const Phase& phase, const std::vector<Phase>& phases);

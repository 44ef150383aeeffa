#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "model/problem.h"

// Random boards for comparing the fast rules and search with the literal definitions. A fixed
// seed keeps any failure reproducible: only plain remainders of the engine's output are used,
// whose sequence the standard fixes, so every standard library draws the same boards.
class RandomBoards {
public:
    explicit RandomBoards(std::uint32_t seed) : engine_(seed) {}

    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }

    // `kings[colour]` kings of each colour and up to `maxPieces` other pieces, pawns anywhere.
    // Nothing is checked.
    std::unique_ptr<Problem> withKings(const int (&kings)[2], int maxPieces);

    // A king of `colour` in a corner against the other king and one to three pieces, sometimes
    // with a pawn of its own: boards where stalemates and mates are common.
    std::unique_ptr<Problem> corneredKing(int colour);

    // One king each and one to four pieces from pawn to queen of either colour, anywhere.
    // Nothing is checked.
    std::unique_ptr<Problem> fewPieces();

    // Whether a king may stand attacked on the boards of checked().
    enum Kind { NoKingAttacked, SomeKingAttacked };
    // What the pieces besides the kings are drawn from.
    enum Mix {
        Mixed,      // mostly long-range pieces, a third of them black
        WhiteOnly,  // the same, all white: against a lone king stalemates come often
        Sheltered,  // the black king on row 0 behind its pawns, white attackers, black defenders:
                    // checks that a block, a capture or a pawn's step may still answer
    };
    // A board that passes the position check, with one king each and up to `maxOthers` other
    // pieces, pawns on their promotion rows included, and a random side to move. Mates are rare
    // on boards drawn evenly; a black king on the edge, a white king near it and mostly white,
    // mostly long-range pieces make them common. With NoKingAttacked neither king stands
    // attacked; with SomeKingAttacked one does, so the first move may take a king.
    std::unique_ptr<Problem> checked(int maxOthers, Mix mix, Kind kind);

    // Plays up to `plies` random legal moves, `side` first; returns the side to move after them.
    int playRandomMoves(Problem& problem, int side, int plies);

private:
    struct Square {
        int row;
        int col;
    };

    Square anySquare() { return {below(BoardSize), below(BoardSize)}; }
    Square edgeSquare();
    int longRangePiece(bool whiteOnly);
    int attackerOrDefender();
    void shelter(Problem& problem, Square king);
    void place(Problem& problem, int code);
    void placeNear(Problem& problem, int code, Square near);
    void placeOnEmptyIndex(Problem& problem, int code);

    std::mt19937 engine_;
};

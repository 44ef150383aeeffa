#include <algorithm>
#include <array>

#include "model/problem.h"
#include "rules/attack.h"
#include "rules/generator.h"
#include "search/literal.h"

namespace {

// The mate search, with the same answers, the same uncertain flag and the same exploration order
// as the literal one, but without its waste:
// - moves are generated into fixed buffers and served from the back, which is the list's order;
// - check is found by looking outward from a tracked king square;
// - a Black node needs no status test of White after its move: a White node without a legal
//   move answers false, exactly as a White side that is not Playable refutes;
// - a White node learns the status of Black from the Black node itself: a node that finds a legal
//   move proves Black Playable, and only a node without one needs the check test;
// - at White's last move only a checkmate changes anything (Playable leads to a search that
//   answers false at once), so that node merely asks whether White mates in one, in any order.
class MateSearch {
public:
    explicit MateSearch(Problem& problem) : problem_(problem), board_(problem.board.get()) {
        for (int index = 0; index < CellCount; ++index) {
            if (board_[index] == kingCode(White)) king_[White] = index;
            if (board_[index] == kingCode(Black)) king_[Black] = index;
        }
    }

    bool search(int side, int depth) {
        if (depth < 0) return false;
        if (side == White) return whiteNode(depth);
        switch (blackNode(depth)) {
            case Defence::Refuted:
                return false;
            case Defence::Forced:
                return true;
            case Defence::NoLegalMove:
                break;
        }
        // Checkmated Black has lost; stalemated Black has drawn.
        if (!kingAttacked(Black)) return false;
        problem_.uncertain = 1;
        return true;
    }

private:
    enum class Defence { Refuted, Forced, NoLegalMove };

    bool whiteNode(int depth) {
        if (depth == 0) return whiteMatesInOne();
        MoveBuffer moves;
        generateInto(problem_, White, moves);
        for (int i = moves.count - 1; i >= 0; --i) {
            Move& move = moves.moves[static_cast<std::size_t>(i)];
            play(move);
            if (kingAttacked(White)) {
                undo(move);
                continue;
            }
            const Defence defence = blackNode(depth - 1);
            const bool mated = defence == Defence::NoLegalMove && kingAttacked(Black);
            undo(move);
            if (mated) problem_.uncertain = 1;
            // A Forced defence has set the flag itself; a stalemate does not count.
            if (mated || defence == Defence::Forced) return true;
        }
        return false;
    }

    Defence blackNode(int depth) {
        MoveBuffer moves;
        generateInto(problem_, Black, moves);
        bool anyLegal = false;
        for (int i = moves.count - 1; i >= 0; --i) {
            Move& move = moves.moves[static_cast<std::size_t>(i)];
            play(move);
            if (kingAttacked(Black)) {
                undo(move);
                continue;
            }
            anyLegal = true;
            const bool mated = whiteNode(depth);
            undo(move);
            if (!mated) return Defence::Refuted;
        }
        if (!anyLegal) return Defence::NoLegalMove;
        problem_.uncertain = 1;
        return Defence::Forced;
    }

    // Whether some legal White move checkmates Black. The first one found ends the node, and
    // finding none changes nothing, so the order of the tries does not matter.
    bool whiteMatesInOne() {
        MoveBuffer moves;
        generateInto(problem_, White, moves);
        for (int i = 0; i < moves.count; ++i) {
            Move& move = moves.moves[static_cast<std::size_t>(i)];
            play(move);
            const bool mates = kingAttacked(Black) && !kingAttacked(White) && !hasLegalMove(Black);
            undo(move);
            if (mates) {
                problem_.uncertain = 1;
                return true;
            }
        }
        return false;
    }

    bool hasLegalMove(int side) {
        MoveBuffer moves;
        generateInto(problem_, side, moves);
        for (int i = 0; i < moves.count; ++i) {
            Move& move = moves.moves[static_cast<std::size_t>(i)];
            play(move);
            const bool legal = !kingAttacked(side);
            undo(move);
            if (legal) return true;
        }
        return false;
    }

    bool kingAttacked(int side) const {
        const int index = king_[side];
        return isAttacked(board_, index / BoardSize, index % BoardSize, opponent(side));
    }

    void play(Move& move) {
        problem_.makeMove(move);
        if (pieceType(move.moved) == King) king_[pieceColour(move.moved)] = cellIndex(move.toRow, move.toCol);
    }

    void undo(const Move& move) {
        problem_.unmakeMove(move);
        if (pieceType(move.moved) == King) king_[pieceColour(move.moved)] = cellIndex(move.fromRow, move.fromCol);
    }

    Problem& problem_;
    int* board_;
    int king_[2] = {-1, -1};
};

bool hasOneKingEach(const Problem& problem) {
    const int* cells = problem.board.get();
    return std::count(cells, cells + CellCount, kingCode(White)) == 1 &&
           std::count(cells, cells + CellCount, kingCode(Black)) == 1;
}

}  // namespace

bool Problem::searchMate(int side, int depth) {
#ifndef NDEBUG
    const std::array<int, CellCount> before = [this] {
        std::array<int, CellCount> cells{};
        std::copy_n(board.get(), CellCount, cells.begin());
        return cells;
    }();
#endif
    // The fast search tracks one king per colour; the checked positions the program solves have
    // exactly that, and any other board takes the literal way.
    const bool mates = hasOneKingEach(*this) ? MateSearch(*this).search(side, depth)
                                             : literalSearchMate(*this, side, depth);
    assert(std::equal(before.begin(), before.end(), board.get()));
    return mates;
}

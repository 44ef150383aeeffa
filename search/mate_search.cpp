#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>

#include "model/problem.h"
#include "rules/attack.h"
#include "rules/move_generator.h"
#include "search/literal_search.h"

namespace {

// The mate search, with the same answers, the same uncertain flag and the same exploration order
// as the literal one, but without its waste:
// - moves are generated piece by piece, from the last square back, and served in the list's
//   order without a list;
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
        const bool inCheck = kingAttacked(White);
        bool mates = false;
        serveInListOrder(White, [&](Move move) {
            play(move);
            if (!isLegal(move, White, inCheck)) {
                undo(move);
                return false;
            }
            const Defence defence = blackNode(depth - 1);
            const bool mated = defence == Defence::NoLegalMove && kingAttacked(Black);
            undo(move);
            if (mated) problem_.uncertain = 1;
            // A Forced defence has set the flag itself; a stalemate does not count.
            mates = mated || defence == Defence::Forced;
            return mates;
        });
        return mates;
    }

    Defence blackNode(int depth) {
        const bool inCheck = kingAttacked(Black);
        bool anyLegal = false;
        const bool refuted = serveInListOrder(Black, [&](Move move) {
            play(move);
            if (!isLegal(move, Black, inCheck)) {
                undo(move);
                return false;
            }
            anyLegal = true;
            const bool mated = whiteNode(depth);
            undo(move);
            return !mated;
        });
        if (refuted) return Defence::Refuted;
        if (!anyLegal) return Defence::NoLegalMove;
        problem_.uncertain = 1;
        return Defence::Forced;
    }

    // Serves the moves of `side` in the order of its move list, the reverse of generation: the
    // pieces from the last square back, each piece's moves from its last one back. One piece is
    // generated at a time, so a node decided by its first moves generates no more than those.
    // Stops when `visit` returns true, and then returns true.
    template <class Visit>
    bool serveInListOrder(int side, const Visit& visit) {
        std::array<Move, 27> pieceMoves;  // the most any piece has: a queen in the middle
        for (int from = CellCount - 1; from >= 0; --from) {
            const int code = board_[from];
            if (code == Empty || pieceColour(code) != side) continue;
            std::size_t count = 0;
            const auto keep = [&](const Move& move) { pieceMoves[count++] = move; };
            if (pieceType(code) == Pawn) {
                generator_detail::pawnMoves(problem_, from / BoardSize, from % BoardSize, code, keep);
            } else {
                generator_detail::pieceMoves(problem_, from / BoardSize, from % BoardSize, code, keep);
            }
            while (count > 0) {
                if (visit(pieceMoves[--count])) return true;
            }
        }
        return false;
    }

    // Whether some legal White move checkmates Black. The first one found ends the node, and
    // finding none changes nothing, so the order of the tries does not matter, and only moves
    // that can give check need to be tried at all.
    bool whiteMatesInOne() {
        // A Black side whose king was taken can never be in check.
        if (king_[Black] < 0) return false;
        const bool inCheck = kingAttacked(White);
        const bool mates = anyPossibleCheck([&](const Move& generated, bool surelyChecks) {
            Move move = generated;
            play(move);
            const bool mated = (surelyChecks || kingAttacked(Black)) && isLegal(move, White, inCheck) &&
                               !canEscapeCheck(Black);
            undo(move);
            return mated;
        });
        if (mates) problem_.uncertain = 1;
        return mates;
    }

    // Offers every White move that may leave the black king attacked to `test(move,
    // surelyChecks)`, telling whether it surely does, until a test returns true; the moves not
    // offered cannot. Returns whether a test returned true.
    template <class Test>
    bool anyPossibleCheck(const Test& test) {
        const CheckSquares checks = directChecks(king_[Black]);
        // The first piece on each line out from the black king.
        const SquareSet firstOnLines = checks.byType[Queen];
        // Black can be in check already only in a position set up that way; then any move that
        // keeps the check may mate.
        const bool blackInCheck = kingAttacked(Black);
        bool found = false;
        const auto mayCheck = [&](const Move& move) { found = found || test(move, false); };
        const auto surelyChecks = [&](const Move& move) { found = found || test(move, true); };
        const auto ifChecking = [&](const Move& move) {
            const SquareSet from = checks.byType[static_cast<std::size_t>(pieceType(move.placed))];
            if ((from & squareBit(cellIndex(move.toRow, move.toCol))) != 0) surelyChecks(move);
        };
        for (int from = 0; from < CellCount && !found; ++from) {
            const int code = board_[from];
            if (code == Empty || pieceColour(code) != White) continue;
            const int row = from / BoardSize;
            const int col = from % BoardSize;
            const int type = pieceType(code);
            if (blackInCheck || (firstOnLines & squareBit(from)) != 0) {
                // Such a piece may uncover a check, or give one by moving along its own line:
                // every move of it is offered, and the board after it tells.
                if (type == Pawn) {
                    generator_detail::pawnMoves(problem_, row, col, code, mayCheck);
                } else {
                    generator_detail::pieceMoves(problem_, row, col, code, mayCheck);
                }
            } else if (type == Pawn) {
                // Any other piece leaves every line to the king as it was, so it gives check
                // exactly when it lands where its kind, a promoted one's included, attacks it.
                generator_detail::pawnMoves(problem_, row, col, code, ifChecking);
            } else if (type != King) {
                checkingMoves(from, code, checks.byType[static_cast<std::size_t>(type)], surelyChecks);
            }
            // Any other king move uncovers nothing, and a king attacks the other king only from
            // a square next to it, which it may not enter.
        }
        return found;
    }

    // For each piece type, the squares from which such a White piece attacks the black king.
    struct CheckSquares {
        std::array<SquareSet, King + 1> byType{};
    };

    CheckSquares directChecks(int kingIndex) const {
        CheckSquares checks;
        const int row = kingIndex / BoardSize;
        const int col = kingIndex % BoardSize;
        SquareSet orthogonal = 0;
        SquareSet diagonal = 0;
        for (std::size_t k = 0; k < 8; ++k) (k < 4 ? orthogonal : diagonal) |= lineUpToFirstPiece(kingIndex, k);
        SquareSet pawns = 0;
        for (const int pawnCol : {col - 1, col + 1}) {
            if (onBoard(row + 1, pawnCol)) pawns |= squareBit(cellIndex(row + 1, pawnCol));
        }
        checks.byType[Pawn] = pawns;
        checks.byType[Rook] = orthogonal;
        checks.byType[Knight] = reachTables.lineOrJump[static_cast<std::size_t>(kingIndex)] &
                                ~reachTables.lines[static_cast<std::size_t>(kingIndex)];
        checks.byType[Bishop] = diagonal;
        checks.byType[Queen] = orthogonal | diagonal;
        return checks;
    }

    // The moves of a White rook, knight, bishop or queen that end on one of `targets`; a line
    // that passes none of them is not walked.
    template <class Try>
    void checkingMoves(int from, int code, SquareSet targets, const Try& tryMove) const {
        const MoveClass& moveClass = moveClasses[static_cast<std::size_t>(pieceType(code))];
        const int row = from / BoardSize;
        const int col = from % BoardSize;
        for (int k = moveClass.from; k <= moveClass.to; ++k) {
            const auto direction = static_cast<std::size_t>(k);
            if (moveClass.large && (reachTables.rays[static_cast<std::size_t>(from)][direction] & targets) == 0) {
                continue;
            }
            int toRow = row;
            int toCol = col;
            for (;;) {
                toRow += moveData[direction].row;
                toCol += moveData[direction].col;
                if (!onBoard(toRow, toCol)) break;
                const int to = cellIndex(toRow, toCol);
                const int target = board_[to];
                if (target != Empty && pieceColour(target) == White) break;
                if ((targets & squareBit(to)) != 0) tryMove(Move{row, col, toRow, toCol, target, code, code});
                if (target != Empty || !moveClass.large) break;
            }
        }
    }

    // Whether `side`, in check, has a legal move; the order of the tries does not matter. The
    // king's own steps come first. Any other move must end a single check by capturing the
    // checking piece or by blocking its line, so only moves onto those squares are tried.
    bool canEscapeCheck(int side) {
        assert(king_[side] >= 0 && kingAttacked(side));
        if (kingCanStep(side)) return true;
        const CheckingPieces checking = checkingPieces(side);
        if (checking.count != 1) return false;
        for (SquareSet stops = checking.stops; stops != 0; stops &= stops - 1) {
            if (canSafelyReach(side, std::countr_zero(stops))) return true;
        }
        return false;
    }

    // Whether a piece of `side` other than its king can move onto `to` without leaving its king
    // attacked. The moves are found by looking outward from `to`.
    bool canSafelyReach(int side, int to) {
        const auto safely = [&](int from) {
            // A promotion's piece does not matter: any piece on `to` blocks the same lines.
            Move move{from / BoardSize, from % BoardSize, to / BoardSize, to % BoardSize, board_[to],
                      board_[from], board_[from]};
            play(move);
            const bool safe = !kingAttacked(side);
            undo(move);
            return safe;
        };
        const auto at = static_cast<std::size_t>(to);
        for (std::size_t k = 0; k < 8; ++k) {
            const int from = firstOnLine(board_, to, k);
            if (from >= 0 && isLineMover(board_[from], k, side) && safely(from)) return true;
        }
        for (std::int8_t j = 0; j < squareNeighbours.jumpCount[at]; ++j) {
            const int from = squareNeighbours.jumps[at][static_cast<std::size_t>(j)];
            if (board_[from] == pieceCode(Knight, side) && safely(from)) return true;
        }
        return pawnCanSafelyReach(side, to, safely);
    }

    template <class Safely>
    bool pawnCanSafelyReach(int side, int to, const Safely& safely) const {
        const int pawn = pieceCode(Pawn, side);
        const int step = pawnStep(side);
        const int row = to / BoardSize;
        const int col = to % BoardSize;
        const int fromRow = row - step;
        if (fromRow < 0 || fromRow >= BoardSize) return false;
        if (board_[to] != Empty) {
            // Only a capture reaches an occupied square; `to` holds the checking piece.
            for (const int fromCol : {col - 1, col + 1}) {
                if (onBoard(fromRow, fromCol) && board_[cellIndex(fromRow, fromCol)] == pawn &&
                    safely(cellIndex(fromRow, fromCol))) {
                    return true;
                }
            }
            return false;
        }
        if (board_[cellIndex(fromRow, col)] == pawn) return safely(cellIndex(fromRow, col));
        const int startRow = fromRow - step;
        return board_[cellIndex(fromRow, col)] == Empty && startRow == pawnStartRow(side) &&
               board_[cellIndex(startRow, col)] == pawn && safely(cellIndex(startRow, col));
    }

    bool kingCanStep(int side) {
        const int from = king_[side];
        const int fromRow = from / BoardSize;
        const int fromCol = from % BoardSize;
        for (std::size_t k = 0; k < 8; ++k) {
            const int toRow = fromRow + moveData[k].row;
            const int toCol = fromCol + moveData[k].col;
            if (!onBoard(toRow, toCol)) continue;
            const int target = board_[cellIndex(toRow, toCol)];
            if (target != Empty && pieceColour(target) == side) continue;
            Move step{fromRow, fromCol, toRow, toCol, target, kingCode(side), kingCode(side)};
            play(step);
            const bool safe = !kingAttacked(side);
            undo(step);
            if (safe) return true;
        }
        return false;
    }

    // The pieces attacking the king of `side`, and the squares where another of its pieces
    // could capture or block them: meaningful when there is exactly one.
    struct CheckingPieces {
        int count = 0;
        SquareSet stops = 0;
    };

    CheckingPieces checkingPieces(int side) const {
        CheckingPieces checking;
        const int by = opponent(side);
        const int row = king_[side] / BoardSize;
        const int col = king_[side] % BoardSize;
        const auto note = [&](int r, int c, int code) {
            if (onBoard(r, c) && board_[cellIndex(r, c)] == code) {
                ++checking.count;
                checking.stops |= squareBit(cellIndex(r, c));
            }
        };
        note(row - pawnStep(by), col - 1, pieceCode(Pawn, by));
        note(row - pawnStep(by), col + 1, pieceCode(Pawn, by));
        for (std::size_t k = 0; k < 8; ++k) note(row + moveData[k].row, col + moveData[k].col, pieceCode(King, by));
        for (std::size_t k = 8; k < 16; ++k) note(row + moveData[k].row, col + moveData[k].col, pieceCode(Knight, by));
        for (std::size_t k = 0; k < 8; ++k) {
            const int square = firstOnLine(board_, king_[side], k);
            if (square >= 0 && isLineMover(board_[square], k, by)) {
                ++checking.count;
                checking.stops |= lineUpToFirstPiece(king_[side], k);
            }
        }
        return checking;
    }

    // The squares from `index` along line direction k up to the first piece, that one included.
    SquareSet lineUpToFirstPiece(int index, std::size_t k) const {
        const auto& rays = reachTables.rays;
        const SquareSet line = rays[static_cast<std::size_t>(index)][k];
        const int first = firstOnLine(board_, index, k);
        return first < 0 ? line : line & ~rays[static_cast<std::size_t>(first)][k];
    }

    // Whether the move just played left the mover's king unattacked. A king that was safe
    // before can only be exposed by its own move or by a piece leaving one of its lines.
    bool isLegal(const Move& move, int side, bool wasInCheck) const {
        if (king_[side] < 0) return true;
        const bool mayExpose = wasInCheck || pieceType(move.moved) == King ||
                               (reachTables.lines[static_cast<std::size_t>(king_[side])] &
                                squareBit(cellIndex(move.fromRow, move.fromCol))) != 0;
        return !mayExpose || !kingAttacked(side);
    }

    bool kingAttacked(int side) const { return king_[side] >= 0 && isAttacked(board_, king_[side], opponent(side)); }

    // A king can be taken, but only by the first move of a position whose side not to move is in
    // check; a side without a king is never in check, as with the literal tests.
    void play(Move& move) {
        problem_.makeMove(move);
        if (pieceType(move.moved) == King) king_[pieceColour(move.moved)] = cellIndex(move.toRow, move.toCol);
        if (move.captured != Empty && pieceType(move.captured) == King) king_[pieceColour(move.captured)] = -1;
    }

    void undo(const Move& move) {
        problem_.unmakeMove(move);
        if (pieceType(move.moved) == King) king_[pieceColour(move.moved)] = cellIndex(move.fromRow, move.fromCol);
        if (move.captured != Empty && pieceType(move.captured) == King) {
            king_[pieceColour(move.captured)] = cellIndex(move.toRow, move.toCol);
        }
    }

    Problem& problem_;
    int* board_;
    int king_[2] = {-1, -1};  // the square of each colour's king, -1 for none
};

bool hasAtMostOneKingEach(const Problem& problem) {
    const int* cells = problem.board.get();
    return std::count(cells, cells + CellCount, kingCode(White)) <= 1 &&
           std::count(cells, cells + CellCount, kingCode(Black)) <= 1;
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
    // The fast search tracks at most one king per colour, as every checked position has; any
    // other board takes the literal way.
    const bool mates = hasAtMostOneKingEach(*this) ? MateSearch(*this).search(side, depth)
                                                   : literalSearchMate(*this, side, depth);
    assert(std::equal(before.begin(), before.end(), board.get()));
    return mates;
}

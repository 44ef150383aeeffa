#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "model/problem.h"
#include "rules/attack.h"
#include "rules/move_generator.h"

// For each piece type, the squares from which such a piece of the attacking colour would attack
// a king, with the board as it stands. A king gives no check, so its entry stays empty.
struct CheckSquares {
    std::array<SquareSet, King + 1> byType{};
};

// The pieces attacking a king, and the squares where another piece of the king's colour could
// capture or block them: meaningful when there is exactly one.
struct CheckingPieces {
    int count = 0;
    SquareSet stops = 0;
};

// The fast rules on one Problem's board. Moves played through it keep a square set per piece
// code and per colour up to date beside the board, so that attacks are found with a few set
// operations, and the square of each colour's king, so that check is found by looking outward
// from the king. The board holds at most one king per colour. A king can be taken, but only by
// the first move of a position whose side not to move is in check; a side without a king is
// never in check, as with the literal tests, so all its moves are legal and it cannot be mated.
class TrackedBoard {
public:
    explicit TrackedBoard(Problem& problem) : problem_(problem), board_(problem.board.get()) {
        [[maybe_unused]] int kings[2] = {0, 0};
        for (int index = 0; index < CellCount; ++index) {
            const int code = board_[index];
            if (code == Empty) continue;
            pieces_[static_cast<std::size_t>(code)] |= squareBit(index);
            colours_[static_cast<std::size_t>(pieceColour(code))] |= squareBit(index);
            if (pieceType(code) != King) continue;
            king_[pieceColour(code)] = index;
            ++kings[pieceColour(code)];
        }
        assert(kings[White] <= 1 && kings[Black] <= 1);
    }

    // The square of the king of `side`, -1 when it has none.
    int kingSquare(int side) const { return king_[side]; }

    void play(Move& move) {
        problem_.makeMove(move);
        placeSets(move);
    }

    // Must get the move played last.
    void undo(const Move& move) {
        problem_.unmakeMove(move);
        restoreSets(move);
    }

    bool kingAttacked(int side) const {
        return king_[side] >= 0 && isAttackedBy(king_[side], opponent(side), occupied());
    }

    // Whether the move of `side` just played left its king unattacked, given whether that king
    // was in check before. A king that was safe before can only be exposed by its own move or by
    // a piece leaving one of its lines.
    bool isLegal(const Move& move, int side, bool wasInCheck) const {
        if (king_[side] < 0) return true;
        const bool mayExpose = wasInCheck || pieceType(move.moved) == King ||
                               (reachTables.lines[static_cast<std::size_t>(king_[side])] &
                                squareBit(cellIndex(move.fromRow, move.fromCol))) != 0;
        return !mayExpose || !kingAttacked(side);
    }

    // The squares from which each kind of piece of the opponent of `side` would check the king of
    // `side`; all empty when `side` has no king.
    CheckSquares checkSquares(int side) const {
        CheckSquares checks;
        const int kingIndex = king_[side];
        if (kingIndex < 0) return checks;
        const auto at = static_cast<std::size_t>(kingIndex);
        const SquareSet orthogonal = orthogonalAttacks(kingIndex, occupied());
        const SquareSet diagonal = diagonalAttacks(kingIndex, occupied());
        checks.byType[Pawn] = stepMasks.pawn[static_cast<std::size_t>(side)][at];
        checks.byType[Rook] = orthogonal;
        checks.byType[Knight] = stepMasks.knight[at];
        checks.byType[Bishop] = diagonal;
        checks.byType[Queen] = orthogonal | diagonal;
        return checks;
    }

    // The pieces attacking the king of `side`, which must have one.
    CheckingPieces checkingPieces(int side) const {
        assert(king_[side] >= 0);
        const auto king = static_cast<std::size_t>(king_[side]);
        const SquareSet checkers = attackersOf(king_[side], opponent(side), occupied());
        CheckingPieces checking;
        checking.count = std::popcount(checkers);
        for (SquareSet rest = checkers; rest != 0; rest &= rest - 1) {
            const int checker = std::countr_zero(rest);
            checking.stops |= squareBit(checker) | stepMasks.between[king][static_cast<std::size_t>(checker)];
        }
        return checking;
    }

    // Whether `side`, in check, has a legal move; the order of the tries does not matter. The
    // king's own steps come first. Any other move must end a single check by capturing the
    // checking piece or by blocking its line, so only moves onto those squares are tried.
    bool canEscapeCheck(int side) const {
        assert(king_[side] >= 0);
        const SquareSet checkers = attackersOf(king_[side], opponent(side), occupied());
        return side == White ? canEscapeCheckOf<White>(checkers) : canEscapeCheckOf<Black>(checkers);
    }

    // Offers every move of `side` that may leave the opponent's king attacked to `test(move,
    // checkers)`, with the pieces that will then attack it when that is known and 0 when only the
    // board after the move can tell, until a test returns true; the moves not offered cannot
    // check. Returns whether a test returned true. The order of the offers is not the generation
    // order.
    template <class Test>
    bool forEachPossibleCheck(int side, const Test& test) {
        const int king = king_[opponent(side)];
        const CheckSquares checks = checkSquares(opponent(side));
        // The first piece on each line out from the opponent's king.
        const SquareSet firstOnLines = checks.byType[Queen];
        // The opponent can be in check already only in a position set up that way; then any move
        // that keeps the check may mate.
        const bool alreadyInCheck = kingAttacked(opponent(side));
        const auto mayCheck = [&](const Move& move) { return test(move, SquareSet{0}); };
        // The moved piece itself, when it lands where its kind attacks the king.
        const auto directChecker = [&](const Move& move) {
            const SquareSet to = squareBit(cellIndex(move.toRow, move.toCol));
            return checks.byType[static_cast<std::size_t>(pieceType(move.placed))] & to;
        };
        const auto ifChecking = [&](const Move& move) {
            const SquareSet checker = directChecker(move);
            return checker != 0 && test(move, checker);
        };
        for (SquareSet pieces = colours_[static_cast<std::size_t>(side)]; pieces != 0; pieces &= pieces - 1) {
            const int from = std::countr_zero(pieces);
            const int code = board_[from];
            const int type = pieceType(code);
            bool found = false;
            const bool firstOnLine = (firstOnLines & squareBit(from)) != 0;
            if (alreadyInCheck ||
                (firstOnLine && type == Pawn && uncoveredLine(king, from, side).line == 0)) {
                // A pawn first on a line from the king may step or take along that line and
                // promote to a piece that checks along it, through the square it has left.
                found = forEachPieceMove(problem_, from, mayCheck);
            } else if (const Discovery discovery =
                           firstOnLine ? uncoveredLine(king, from, side) : Discovery{};
                       discovery.line != 0) {
                // A piece in front of its own slider checks by leaving the line, and may check
                // itself where it lands.
                found = forEachPieceMove(problem_, from, [&](const Move& move) {
                    const bool leaves = (discovery.line & squareBit(cellIndex(move.toRow, move.toCol))) == 0;
                    const SquareSet checkers = (leaves ? discovery.slider : 0) | directChecker(move);
                    return checkers != 0 && test(move, checkers);
                });
            } else if (type == Pawn) {
                // Any other piece uncovers nothing: it gives check exactly when it lands where
                // its kind, a promoted one's included, attacks the king. Such a pawn is on no line
                // from the king; another piece first on one is no slider along it (that would be a
                // check already), so no line from the king to its target passes its own square.
                found = forEachPieceMove(problem_, from, ifChecking);
            } else if (type != King) {
                found = checkingMoves(from, code, checks.byType[static_cast<std::size_t>(type)],
                                      [&](const Move& move) {
                                          return test(move, squareBit(cellIndex(move.toRow, move.toCol)));
                                      });
            }
            // Any other king move uncovers nothing, and a king attacks the other king only from
            // a square next to it, which it may not enter.
            if (found) return true;
        }
        return false;
    }

    // Whether some legal move of `side` checkmates the opponent. Only moves that can give check
    // are tried, in no particular order, and the first mate ends the test.
    bool matesInOne(int side) { return side == White ? matesInOneBy<White>() : matesInOneBy<Black>(); }

    // Whether the move of `side` just played checkmates the opponent.
    bool hasJustMated(int side) const {
        const int defender = opponent(side);
        return kingAttacked(defender) && !canEscapeCheck(defender);
    }

    // The legal moves of `side` in generation order, with the board as it stands; `visit` may
    // stop early as with the generator, and must leave the board as it found it.
    template <class Visit>
    bool forEachLegalMove(int side, Visit&& visit) {
        const bool inCheck = kingAttacked(side);
        return forEachPseudoLegalMove(problem_, side, [&](const Move& generated) {
            Move move = generated;
            play(move);
            const bool legal = isLegal(move, side, inCheck);
            undo(move);
            return legal && visit(move);
        });
    }

private:
    // The square sets and king squares after `move`, whose `captured` and `moved` hold the
    // board's codes, and back: all that the attack and escape tests read.
    void placeSets(const Move& move) {
        const SquareSet from = squareBit(cellIndex(move.fromRow, move.fromCol));
        const SquareSet to = squareBit(cellIndex(move.toRow, move.toCol));
        const auto colour = static_cast<std::size_t>(pieceColour(move.moved));
        pieces_[static_cast<std::size_t>(move.moved)] ^= from;
        if (move.captured != Empty) {
            pieces_[static_cast<std::size_t>(move.captured)] ^= to;
            colours_[colour ^ 1] ^= to;
        }
        pieces_[static_cast<std::size_t>(move.placed)] |= to;
        colours_[colour] ^= from | to;
        if (pieceType(move.moved) == King) king_[pieceColour(move.moved)] = cellIndex(move.toRow, move.toCol);
        if (move.captured != Empty && pieceType(move.captured) == King)
            king_[pieceColour(move.captured)] = -1;
    }

    void restoreSets(const Move& move) {
        const SquareSet from = squareBit(cellIndex(move.fromRow, move.fromCol));
        const SquareSet to = squareBit(cellIndex(move.toRow, move.toCol));
        const auto colour = static_cast<std::size_t>(pieceColour(move.moved));
        pieces_[static_cast<std::size_t>(move.placed)] ^= to;
        if (move.captured != Empty) {
            pieces_[static_cast<std::size_t>(move.captured)] |= to;
            colours_[colour ^ 1] |= to;
        }
        pieces_[static_cast<std::size_t>(move.moved)] |= from;
        colours_[colour] ^= from | to;
        if (pieceType(move.moved) == King)
            king_[pieceColour(move.moved)] = cellIndex(move.fromRow, move.fromCol);
        if (move.captured != Empty && pieceType(move.captured) == King) {
            king_[pieceColour(move.captured)] = cellIndex(move.toRow, move.toCol);
        }
    }

    // Whether a set holds exactly one square; std::has_single_bit may count every bit.
    static constexpr bool isSingle(SquareSet set) { return set != 0 && (set & (set - 1)) == 0; }
    SquareSet occupied() const { return colours_[White] | colours_[Black]; }
    SquareSet piecesOf(int type, int colour) const {
        return pieces_[static_cast<std::size_t>(pieceCode(type, colour))];
    }

    // The pieces of colour `by` that could move onto `index`, were an enemy piece standing there,
    // with `occupied` as the occupied squares. A piece on `index` itself is never among them.
    SquareSet attackersOf(int index, int by, SquareSet occupied) const {
        const auto at = static_cast<std::size_t>(index);
        return (stepMasks.pawn[static_cast<std::size_t>(opponent(by))][at] & piecesOf(Pawn, by)) |
               (stepMasks.knight[at] & piecesOf(Knight, by)) | (stepMasks.king[at] & piecesOf(King, by)) |
               slidersReaching(index, piecesOf(Rook, by), piecesOf(Bishop, by), piecesOf(Queen, by),
                               occupied);
    }

    // Of the given rooks, bishops and queens, those that reach `index` along a line, walking
    // only the lines on which one of them stands.
    static SquareSet slidersReaching(int index, SquareSet rooks, SquareSet bishops, SquareSet queens,
                                     SquareSet occupied) {
        const SquareSet sliders[2] = {rooks | queens, bishops | queens};
        const auto& rays = reachTables.rays[static_cast<std::size_t>(index)];
        SquareSet reaching = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            const SquareSet movers = rays[k] & sliders[k / 4];
            if (movers != 0) reaching |= rayAttacks(index, k, occupied) & movers;
        }
        return reaching;
    }

    // attackersOf(...) != 0, with a line walked only where an enemy slider of its kind stands
    // on it.
    bool isAttackedBy(int index, int by, SquareSet occupied) const {
        const auto at = static_cast<std::size_t>(index);
        if ((stepMasks.pawn[static_cast<std::size_t>(opponent(by))][at] & piecesOf(Pawn, by)) != 0 ||
            (stepMasks.knight[at] & piecesOf(Knight, by)) != 0 ||
            (stepMasks.king[at] & piecesOf(King, by)) != 0) {
            return true;
        }
        const SquareSet queens = piecesOf(Queen, by);
        const SquareSet sliders[2] = {piecesOf(Rook, by) | queens, piecesOf(Bishop, by) | queens};
        const auto& rays = reachTables.rays[at];
        for (std::size_t k = 0; k < 8; ++k) {
            const SquareSet movers = rays[k] & sliders[k / 4];
            if (movers != 0 && (rayAttacks(index, k, occupied) & movers) != 0) return true;
        }
        return false;
    }

    // A line out from a king and the slider on it that a move off the line uncovers.
    struct Discovery {
        SquareSet line = 0;
        SquareSet slider = 0;
    };

    // The line from `king` through `from`, where the first piece from the king stands, when the
    // next piece beyond it is a slider of `side` along that line; otherwise none.
    Discovery uncoveredLine(int king, int from, int side) const {
        const auto& rays = reachTables.rays[static_cast<std::size_t>(king)];
        for (std::size_t k = 0; k < 8; ++k) {
            if ((rays[k] & squareBit(from)) == 0) continue;
            const SquareSet beyond = rayAttacks(from, k, occupied()) & occupied();
            if (beyond == 0) return {};
            const int slider = runsUp(k) ? std::countr_zero(beyond) : 63 - std::countl_zero(beyond);
            return isLineMover(board_[slider], k, side) ? Discovery{rays[k], squareBit(slider)} : Discovery{};
        }
        return {};
    }

    // The pieces of `side` that stand alone between its king and an enemy rook, bishop or queen
    // on the king's line: moving one off that line would expose the king.
    SquareSet pinnedPieces(int side, SquareSet occupied) const {
        const int by = opponent(side);
        const auto king = static_cast<std::size_t>(king_[side]);
        const SquareSet queens = piecesOf(Queen, by);
        const SquareSet pinners = (stepMasks.orthogonal[king] & (piecesOf(Rook, by) | queens)) |
                                  (stepMasks.diagonal[king] & (piecesOf(Bishop, by) | queens));
        SquareSet pinned = 0;
        for (SquareSet rest = pinners; rest != 0; rest &= rest - 1) {
            const SquareSet between =
                stepMasks.between[king][static_cast<std::size_t>(std::countr_zero(rest))] & occupied;
            if (isSingle(between) && (between & colours_[static_cast<std::size_t>(side)]) != 0) {
                pinned |= between;
            }
        }
        return pinned;
    }

    // The pieces of `side` other than its king with a move onto `to`, pinned or not: sliders and
    // knights that reach it, and pawns that capture onto it when it holds a piece or step onto it
    // when it is empty.
    SquareSet reachersOf(int side, int to, SquareSet occupied) const {
        const auto at = static_cast<std::size_t>(to);
        SquareSet reachers = (stepMasks.knight[at] & piecesOf(Knight, side)) |
                             slidersReaching(to, piecesOf(Rook, side), piecesOf(Bishop, side),
                                             piecesOf(Queen, side), occupied);
        const SquareSet pawns = piecesOf(Pawn, side);
        if ((occupied & squareBit(to)) != 0) {
            return reachers | (stepMasks.pawn[static_cast<std::size_t>(opponent(side))][at] & pawns);
        }
        const int fromRow = to / BoardSize - pawnStep(side);
        if (fromRow < 0 || fromRow >= BoardSize) return reachers;
        const SquareSet single = squareBit(cellIndex(fromRow, to % BoardSize));
        if ((pawns & single) != 0) return reachers | single;
        const int startRow = fromRow - pawnStep(side);
        if ((occupied & single) != 0 || startRow != pawnStartRow(side)) return reachers;
        return reachers | (pawns & squareBit(cellIndex(startRow, to % BoardSize)));
    }

    // matesInOne with the colour known to the compiler, which folds its piece codes and pawn
    // steps into the innermost loops of the search.
    template <int Side>
    bool matesInOneBy() {
        constexpr int defender = opponent(Side);
        // A side whose king was taken can never be in check.
        if (king_[defender] < 0) return false;
        const bool inCheck = kingAttacked(Side);
        // Out of check, a move other than the king's exposes the king only when it takes a
        // pinned piece off its line to the king.
        const SquareSet pinned = inCheck || king_[Side] < 0 ? 0 : pinnedPieces(Side, occupied());
        const auto isLegalMove = [&](const Move& move) {
            const int from = cellIndex(move.fromRow, move.fromCol);
            if (inCheck || pieceType(move.moved) == King) return isLegal(move, Side, inCheck);
            if ((pinned & squareBit(from)) == 0) return true;
            const auto king = static_cast<std::size_t>(king_[Side]);
            const int to = cellIndex(move.toRow, move.toCol);
            return (stepMasks.between[king][static_cast<std::size_t>(to)] & squareBit(from)) != 0 ||
                   (stepMasks.between[king][static_cast<std::size_t>(from)] & squareBit(to)) != 0;
        };
        // The tests after the move read the square sets only, so the board itself stays as it is.
        return forEachPossibleCheck(Side, [&](const Move& move, SquareSet knownCheckers) {
            placeSets(move);
            // Only a move that takes the king, possible when it stood in check, leaves none.
            const SquareSet checkers = knownCheckers != 0    ? knownCheckers
                                       : king_[defender] < 0 ? 0
                                                             : attackersOf(king_[defender], Side, occupied());
            const bool mated = checkers != 0 && isLegalMove(move) && !canEscapeCheckOf<defender>(checkers);
            restoreSets(move);
            return mated;
        });
    }

    // A king step is safe when no enemy piece attacks its target once the king has left its
    // square; a capture or block is legal when the moving piece is not pinned, since a pinned
    // piece cannot end a check (the checker lies on none of its lines to the king).
    template <int Side>
    // `checkers` are the pieces attacking the king of `Side`.
    bool canEscapeCheckOf(SquareSet checkers) const {
        assert(king_[Side] >= 0 && kingAttacked(Side));
        constexpr int by = opponent(Side);
        const int king = king_[Side];
        const SquareSet occupied = this->occupied();
        assert(checkers == attackersOf(king, by, occupied));
        if (isSingle(checkers)) {
            const int checker = std::countr_zero(checkers);
            const SquareSet movers = colours_[Side] & ~piecesOf(King, Side) & ~pinnedPieces(Side, occupied);
            SquareSet stops =
                squareBit(checker) |
                stepMasks.between[static_cast<std::size_t>(king)][static_cast<std::size_t>(checker)];
            for (; movers != 0 && stops != 0; stops &= stops - 1) {
                if ((reachersOf(Side, std::countr_zero(stops), occupied) & movers) != 0) return true;
            }
        }
        const SquareSet withoutKing = occupied & ~squareBit(king);
        for (SquareSet steps = stepMasks.king[static_cast<std::size_t>(king)] & ~colours_[Side]; steps != 0;
             steps &= steps - 1) {
            if (!isAttackedBy(std::countr_zero(steps), by, withoutKing)) return true;
        }
        return false;
    }

    // The moves of a rook, knight, bishop or queen that end on one of `targets`.
    template <class Try>
    bool checkingMoves(int from, int code, SquareSet targets, const Try& tryMove) const {
        const int type = pieceType(code);
        const SquareSet occupied = this->occupied();
        SquareSet reach = 0;
        if (type == Knight) reach = stepMasks.knight[static_cast<std::size_t>(from)];
        if (type == Rook || type == Queen) reach |= orthogonalAttacks(from, occupied);
        if (type == Bishop || type == Queen) reach |= diagonalAttacks(from, occupied);
        const int row = from / BoardSize;
        const int col = from % BoardSize;
        for (reach &= targets & ~colours_[static_cast<std::size_t>(pieceColour(code))]; reach != 0;
             reach &= reach - 1) {
            const int to = std::countr_zero(reach);
            if (tryMove(Move{row, col, to / BoardSize, to % BoardSize, board_[to], code, code})) return true;
        }
        return false;
    }

    Problem& problem_;
    int* board_;
    std::array<SquareSet, pieceCode(King, Black) + 1> pieces_{};  // by piece code
    std::array<SquareSet, 2> colours_{};
    int king_[2] = {-1, -1};  // the square of each colour's king, -1 for none
};

// The legal moves of `side` in generation order, with the board as it stands; `visit` may stop
// early as with the generator, and must leave the board as it found it. At most one king per
// colour.
template <class Visit>
bool forEachLegalMove(Problem& problem, int side, Visit&& visit) {
    TrackedBoard board(problem);
    return board.forEachLegalMove(side, visit);
}

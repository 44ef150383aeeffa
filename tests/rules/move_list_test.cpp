#include "rules/move_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DVOJTAZKA_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DVOJTAZKA_HAS_LSAN 1
#endif
#endif
#ifdef DVOJTAZKA_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A move told apart by its origin row alone.
std::unique_ptr<Move> moveFrom(int row) {
    return std::make_unique<Move>(Move{row, 0, 0, 0, Empty, pieceCode(Rook, White), pieceCode(Rook, White)});
}

std::vector<int> popAll(MoveList& list) {
    std::vector<int> rows;
    while (!list.isEmpty()) rows.push_back(list.popFront()->fromRow);
    return rows;
}

TEST(MoveList, ServesLastPushedFirst) {
    MoveList list;
    EXPECT_TRUE(list.isEmpty());
    for (const int row : {1, 2, 3}) list.pushFront(moveFrom(row));
    EXPECT_FALSE(list.isEmpty());
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(popAll(list), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
}

TEST(MoveList, AcceptsMovesAgainAfterBeingEmptied) {
    MoveList list;
    list.pushFront(moveFrom(1));
    EXPECT_EQ(popAll(list), std::vector<int>{1});
    for (const int row : {4, 5, 6, 7}) list.pushFront(moveFrom(row));
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(popAll(list), (std::vector<int>{7, 6, 5, 4}));
}

// The links are public; a walk from either end must see the same nodes.
TEST(MoveList, KeepsPrevNextAndTailConsistent) {
    MoveList list;
    for (const int row : {1, 2, 3, 4}) list.pushFront(moveFrom(row));
    list.popFront();
    ASSERT_NE(list.head, nullptr);
    EXPECT_EQ(list.head->prev, nullptr);
    std::vector<int> forward;
    const MoveNode* last = nullptr;
    for (const MoveNode* node = list.head; node != nullptr; node = node->next) {
        EXPECT_EQ(node->prev, last);
        forward.push_back(node->move->fromRow);
        last = node;
    }
    EXPECT_EQ(forward, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.tail, last);
}

TEST(MoveList, PopFrontOnEmptyListChangesNothing) {
    MoveList list;
    EXPECT_EQ(list.popFront(), nullptr);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.count, 0);
    list.pushFront(moveFrom(2));
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(popAll(list), std::vector<int>{2});
    EXPECT_EQ(list.popFront(), nullptr);
    EXPECT_EQ(list.count, 0);
}

// Destroying a list releases the nodes and moves still on it. Under the address sanitizer the
// leak check makes that an assertion; without it the test only shows the destruction is clean.
TEST(MoveList, DestructionReleasesRemainingMoves) {
    {
        auto list = std::make_unique<MoveList>();
        for (const int row : {1, 2, 3, 4, 5}) list->pushFront(moveFrom(row));
        EXPECT_EQ(list->popFront()->fromRow, 5);
        EXPECT_EQ(list->count, 4);
    }
#ifdef DVOJTAZKA_HAS_LSAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace

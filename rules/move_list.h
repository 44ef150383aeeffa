#pragma once

#include <memory>

#include "model/problem.h"

// One link of a MoveList, carrying one move. Its links are plain pointers because the list is
// their one owner.
class MoveNode {
public:
    MoveNode() = default;
    MoveNode(const MoveNode&) = delete;
    MoveNode& operator=(const MoveNode&) = delete;
    virtual ~MoveNode();

    MoveNode* prev = nullptr;  // towards the front; null at the front
    MoveNode* next = nullptr;  // towards the back; null at the back
    std::unique_ptr<Move> move;
};

// The generated moves of one position, used as a stack: the move pushed last is served first.
// Consumers' results depend on that order, so the list never reorders its moves.
class MoveList {
public:
    MoveList() = default;
    MoveList(const MoveList&) = delete;
    MoveList& operator=(const MoveList&) = delete;
    // Releases the remaining nodes and the moves they carry.
    ~MoveList();

    void pushFront(std::unique_ptr<Move> move);
    // Hands the front move to the caller; on an empty list returns null and changes nothing.
    std::unique_ptr<Move> popFront();
    bool isEmpty() const { return count == 0; }

    MoveNode* head = nullptr;
    MoveNode* tail = nullptr;  // kept up to date, though nothing walks from the back
    int count = 0;
};

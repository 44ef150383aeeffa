/*
 * A doubly linked stack of moves: a push allocates a node, and a pop or the destructor deletes it,
 * while head and tail stay both null or both set.
 */
#include "rules/move_list.h"

MoveNode::~MoveNode() = default;

MoveList::~MoveList() {
    while (head != nullptr) {
        MoveNode* next = head->next;
        delete head;
        head = next;
    }
}

void MoveList::pushFront(std::unique_ptr<Move> move) {
    auto* node = new MoveNode;
    node->move = std::move(move);
    node->next = head;
    if (head != nullptr) {
        head->prev = node;
    } else {
        tail = node;
    }
    head = node;
    ++count;
}

std::unique_ptr<Move> MoveList::popFront() {
    if (head == nullptr) return nullptr;
    MoveNode* node = head;
    head = node->next;
    if (head != nullptr) {
        head->prev = nullptr;
    } else {
        tail = nullptr;
    }
    --count;
    // Taken out first, as deleting the node would destroy a move it still held.
    std::unique_ptr<Move> move = std::move(node->move);
    delete node;
    return move;
}

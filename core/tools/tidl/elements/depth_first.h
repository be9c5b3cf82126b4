// A depth-first walk over the model's inheritance graphs (interfaces and
// their bases, interface entries and theirs) that keeps its own stack: an
// input decides how deep these graphs go.
#pragma once

#include <vector>

namespace tidl {

// From `root` down: for each child of a node in list order, `enter(child)`
// says whether to walk it (false passes it by); `leave(node)` runs once all
// the node's children are walked, the root last. `children(node)` answers
// the node's list, read again at each step (enter may fill it).
template <class Node, class Children, class Enter, class Leave>
void WalkDepthFirst(Node* root, Children children, Enter enter, Leave leave) {
  struct Frame {
    Node* node;
    int next;
  };
  std::vector<Frame> stack{{root, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    auto& list = children(*top.node);
    if (top.next < list.Count()) {
      Node* child = list.GetNode(top.next++);
      top.node->TIDL_ASSERT(child, 0);
      if (enter(*child)) stack.push_back({child, 0});
      continue;
    }
    Node* done = top.node;
    stack.pop_back();
    leave(*done);
  }
}

}  // namespace tidl

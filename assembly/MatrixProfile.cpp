#include "assembly/MatrixProfile.h"

#include "core/ElementSet.h"
#include "core/Node.h"

namespace matrix {

MatrixProfile::MatrixProfile(int dimension)
    : n(dimension > 0 ? dimension : 0), rowCount(n, 0), rowStart(n + 1, 0) {}

void MatrixProfile::putSymmetricNoInList(int count, const int* numbers) {
  if (!rowLists) rowLists = std::make_unique<LinkedList_int[]>(n);
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      const int row = numbers[i];
      const int col = numbers[j];
      if (col >= row) continue;
      LinkedList_int& list = rowLists[row - 1];
      if (list.search(col) < 0) list.insertbySorting(col);
    }
  }
}

void MatrixProfile::setGlobalMatrixProfile(fem::ElementSet* elements) {
  rowLists = std::make_unique<LinkedList_int[]>(n);
  if (elements != nullptr) {
    int numbers[MAX_SCALAR_NUMBERS];
    for (const fem::VolumeElement& element : elements->volumeElements) {
      int count = 0;
      for (const fem::Node* node : element.nodes) {
        if (node == nullptr || !node->potential) continue;
        for (const fem::Variable& variable : node->potential->variables) {
          if (variable.type != fem::Variable::SCALAR_UNKNOWN) continue;
          if (count < MAX_SCALAR_NUMBERS) numbers[count++] = variable.number();
        }
      }
      putSymmetricNoInList(count, numbers);
    }
  }
  setProfileIndex();
}

int MatrixProfile::setProfileIndex() {
  if (!rowLists) rowLists = std::make_unique<LinkedList_int[]>(n);
  no_entries = 0;
  for (int r = 0; r < n; ++r) {
    rowCount[r] = rowLists[r].count + 1;
    rowStart[r] = no_entries;
    no_entries += rowCount[r];
  }
  rowStart[n] = no_entries;
  column.assign(no_entries, 0);
  int position = 0;
  for (int r = 0; r < n; ++r) {
    for (const ListNode_int* at = rowLists[r].head; at != nullptr; at = at->next)
      column[position++] = at->data;
    column[position++] = r + 1;
  }
  return no_entries;
}

int MatrixProfile::locate(int p, int q) const {
  const int row = p > q ? p : q;
  const int col = p > q ? q : p;
  if (row < 1 || row > n || col < 1) return -1;
  for (int position = rowStart[row - 1]; position < rowStart[row]; ++position)
    if (column[position] == col) return position;
  return p == q ? rowStart[row] - 1 : -1;
}

}  // namespace matrix

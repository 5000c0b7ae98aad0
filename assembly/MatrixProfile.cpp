#include "assembly/MatrixProfile.h"

#include <algorithm>

#include "core/mesh/ElementSet.h"
#include "core/mesh/Node.h"

namespace matrix {

MatrixProfile::MatrixProfile(int dimension)
    : n(dimension > 0 ? dimension : 0), rowCount(n, 0), rowStart(n + 1, 0) {}

void MatrixProfile::putSymmetricNoInList(int count, const int* numbers) {
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      if (numbers[j] >= numbers[i]) continue;
      pendingRows.push_back(numbers[i]);
      pendingColumns.push_back(numbers[j]);
    }
  }
}

void MatrixProfile::reservePairs(const fem::ElementSet& elements, int unknownsPerNode) {
  // At most one pair per two unknowns of an element (repeats included):
  // reserved at once, the lists never move while they grow.
  std::size_t pairs = 0;
  for (const fem::VolumeElement& element : elements.volumeElements) {
    const std::size_t k = element.nodes.size() * static_cast<std::size_t>(unknownsPerNode);
    pairs += k * (k - (k > 0 ? 1 : 0)) / 2;
  }
  pendingRows.reserve(pendingRows.size() + pairs);
  pendingColumns.reserve(pendingColumns.size() + pairs);
}

void MatrixProfile::setGlobalMatrixProfile(fem::ElementSet* elements) {
  pendingRows.clear();
  pendingColumns.clear();
  if (elements != nullptr) {
    reservePairs(*elements, 1);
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
  // Bucket the entered columns by row (counting sort), then sort and thin
  // each short row on its own.
  std::vector<int> bucketStart(static_cast<std::size_t>(n) + 1, 0);
  for (int row : pendingRows) ++bucketStart[static_cast<std::size_t>(row)];
  for (int r = 0; r < n; ++r) bucketStart[r + 1] += bucketStart[r];
  std::vector<int> bucket(pendingColumns.size());
  {
    std::vector<int> next(bucketStart.begin(), bucketStart.end() - 1);
    for (std::size_t k = 0; k < pendingRows.size(); ++k)
      bucket[static_cast<std::size_t>(next[pendingRows[k] - 1]++)] = pendingColumns[k];
  }
  std::vector<int>().swap(pendingRows);
  std::vector<int>().swap(pendingColumns);

  no_entries = 0;
  for (int r = 0; r < n; ++r) {
    int* first = bucket.data() + bucketStart[r];
    int* last = bucket.data() + bucketStart[r + 1];
    std::sort(first, last);
    rowCount[r] = static_cast<int>(std::unique(first, last) - first) + 1;
    rowStart[r] = no_entries;
    no_entries += rowCount[r];
  }
  rowStart[n] = no_entries;
  column.assign(static_cast<std::size_t>(no_entries), 0);
  for (int r = 0; r < n; ++r) {
    std::copy_n(bucket.data() + bucketStart[r], rowCount[r] - 1, column.data() + rowStart[r]);
    column[static_cast<std::size_t>(rowStart[r + 1] - 1)] = r + 1;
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

#include "assembly/MatrixProfile.h"

#include <algorithm>

#include "core/mesh/ElementSet.h"
#include "core/mesh/Node.h"

namespace matrix {

MatrixProfile::MatrixProfile(int dimension)
    : n(dimension > 0 ? dimension : 0), rowCount(n, 0), rowStart(n + 1, 0) {}

void MatrixProfile::putSymmetricNoInList(int count, const int* numbers) {
  if (count < 2) return;  // one number couples nothing
  pendingNumbers.insert(pendingNumbers.end(), numbers, numbers + count);
  pendingEnds.push_back(pendingNumbers.size());
}

void MatrixProfile::reserveSets(const fem::ElementSet& elements, int unknownsPerNode) {
  // Room for every volume element's numbers at once: the lists never move
  // while they grow.
  std::size_t numbers = 0;
  for (const fem::VolumeElement& element : elements.volumeElements)
    numbers += element.nodes.size() * static_cast<std::size_t>(unknownsPerNode);
  pendingNumbers.reserve(pendingNumbers.size() + numbers);
  pendingEnds.reserve(pendingEnds.size() + elements.volumeElements.size());
}

void MatrixProfile::setGlobalMatrixProfile(fem::ElementSet* elements) {
  pendingNumbers.clear();
  pendingEnds.clear();
  if (elements != nullptr) {
    reserveSets(*elements, 1);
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
  // The sets holding each unknown (counting, linear). A row is then the
  // unknowns below it in its sets, each taken once: no list of
  // every pair is built or sorted, and the work per row stays that of the
  // few elements around it, however large the model.
  const auto inRange = [this](int number) { return number >= 1 && number <= n; };
  // Each set ascending: a row takes from each of its sets the part below it
  // and stops there.
  {
    std::size_t first = 0;
    for (std::size_t end : pendingEnds) {
      std::sort(pendingNumbers.begin() + static_cast<std::ptrdiff_t>(first),
                pendingNumbers.begin() + static_cast<std::ptrdiff_t>(end));
      first = end;
    }
  }
  std::vector<int> holderStart(static_cast<std::size_t>(n) + 1, 0);
  for (int number : pendingNumbers)
    if (inRange(number)) ++holderStart[static_cast<std::size_t>(number)];
  for (int r = 0; r < n; ++r) holderStart[r + 1] += holderStart[r];
  std::vector<int> holders(static_cast<std::size_t>(holderStart[n]));
  // A bound on the columns below the diagonals: a number's place in its
  // ascending set counts the numbers below it there.
  std::size_t below = 0;
  {
    std::vector<int> next(holderStart.begin(), holderStart.end() - 1);
    std::size_t first = 0;
    for (std::size_t set = 0; set < pendingEnds.size(); ++set) {
      for (std::size_t k = first; k < pendingEnds[set]; ++k)
        if (inRange(pendingNumbers[k])) {
          holders[static_cast<std::size_t>(next[pendingNumbers[k] - 1]++)] = static_cast<int>(set);
          below += k - first;
        }
      first = pendingEnds[set];
    }
  }
  // Calls take(c) once for every unknown c below row r that shares a set
  // with it: a column is marked with the row that took it.
  std::vector<int> mark(static_cast<std::size_t>(n) + 1, 0);
  const auto forEachColumn = [&](int r, auto take) {
    for (int h = holderStart[r - 1]; h < holderStart[r]; ++h) {
      const int set = holders[static_cast<std::size_t>(h)];
      const std::size_t first = set > 0 ? pendingEnds[static_cast<std::size_t>(set) - 1] : 0;
      for (std::size_t k = first; k < pendingEnds[static_cast<std::size_t>(set)]; ++k) {
        const int c = pendingNumbers[k];
        if (c >= r) break;
        if (c < 1 || mark[static_cast<std::size_t>(c)] == r) continue;
        mark[static_cast<std::size_t>(c)] = r;
        take(c);
      }
    }
  };

  // One walk per row, the row written where it ends up. The array never
  // moves while it grows: room for the bound is reserved, and the part of it
  // the rows leave unused is never touched.
  std::vector<int>().swap(column);
  column.reserve(below + static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) {
    const std::size_t first = column.size();
    forEachColumn(r, [this](int c) { column.push_back(c); });
    std::sort(column.begin() + static_cast<std::ptrdiff_t>(first), column.end());
    column.push_back(r);
    rowStart[r - 1] = static_cast<int>(first);
    rowCount[r - 1] = static_cast<int>(column.size() - first);
  }
  no_entries = static_cast<int>(column.size());
  rowStart[n] = no_entries;
  std::vector<int>().swap(pendingNumbers);
  std::vector<std::size_t>().swap(pendingEnds);
  return no_entries;
}

int MatrixProfile::locate(int p, int q) const {
  const int row = p > q ? p : q;
  const int col = p > q ? q : p;
  if (row < 1 || row > n || col < 1) return -1;
  // A row's columns ascend and end with its diagonal.
  const int last = rowStart[row] - 1;
  if (last < rowStart[row - 1]) return -1;  // no pattern built yet
  if (col == row) return last;
  const int* first = column.data() + rowStart[row - 1];
  const int* end = column.data() + last;
  const int* at = std::lower_bound(first, end, col);
  return at != end && *at == col ? static_cast<int>(at - column.data()) : -1;
}

void MatrixProfile::locateSet(int count, const int* numbers, int* positions) const {
  if (count > MAX_STRUCTURAL_NUMBERS) {
    for (int i = 0; i < count; ++i)
      for (int j = 0; j <= i; ++j) positions[i * count + j] = locate(numbers[i], numbers[j]);
    return;
  }
  // The numbers in ascending order (equal ones in set order): the row of
  // each then holds the columns of those before it in one ascending run,
  // found by one walk of the row instead of a search per entry.
  int sorted[MAX_STRUCTURAL_NUMBERS];
  int place[MAX_STRUCTURAL_NUMBERS];
  for (int i = 0; i < count; ++i) {
    const int number = numbers[i];
    int k = i;
    for (; k > 0 && sorted[k - 1] > number; --k) {
      sorted[k] = sorted[k - 1];
      place[k] = place[k - 1];
    }
    sorted[k] = number;
    place[k] = i;
  }
  for (int i = 0; i < count; ++i) {
    const int a = place[i];
    const int row = sorted[i];
    const int last = row >= 1 && row <= n ? rowStart[row] - 1 : -1;
    const bool built = last >= 0 && last >= rowStart[row - 1];
    const int* at = built ? column.data() + rowStart[row - 1] : nullptr;
    const int* end = built ? column.data() + last : nullptr;
    for (int j = 0; j <= i; ++j) {
      const int b = place[j];
      const int col = sorted[j];
      int position = -1;
      if (!built || col < 1) {
        position = -1;
      } else if (col == row) {
        position = last;
      } else {
        // A row is short and the columns come ascending: stepping on from
        // where the last one was found beats a search per column.
        while (at != end && *at < col) ++at;
        position = at != end && *at == col ? static_cast<int>(at - column.data()) : -1;
      }
      positions[a > b ? a * count + b : b * count + a] = position;
    }
  }
}

}  // namespace matrix

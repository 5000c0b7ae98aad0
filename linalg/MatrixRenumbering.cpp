/*
 * Finds an order of the unknowns for a sparse symmetric matrix and carries it through the matrix,
 * the right-hand side and the solution. The matrix pattern becomes an adjacency graph, from which
 * either AMD or reverse Cuthill-McKee (RCM) makes a permutation. Throughout, perm[k] is the old
 * index of the unknown that moves to place k. The matrix and the right-hand side must be permuted
 * with the same perm, and the solution is mapped back with it after the solve.
 */
#include "linalg/MatrixRenumbering.h"

#include <amd.h>

#include <algorithm>
#include <memory>
#include <climits>
#include <queue>

#include "core/io/Logs.h"
#include "linalg/SparseMatrixRenumbering.h"

namespace matrix {

using utility::Checker;

std::unique_ptr<MatrixRenumbering> MatrixRenumbering::create() { return std::make_unique<SparseMatrixRenumbering>(); }

// n values within 0..n-1 without a repeat must cover every index, so no separate search for
// missing ones is needed: {2, 0, 1} passes, {0, 0, 2} does not. The range tests come first because
// they guard the lookup in `seen`. An empty vector is refused.
bool MatrixRenumbering::isValidPermutation(const std::vector<int>& perm) {
  if (perm.empty()) return false;
  const int n = static_cast<int>(perm.size());
  std::vector<char> seen(n, 0);
  for (int v : perm) {
    if (v < 0 || v >= n || seen[v]) return false;
    seen[v] = 1;
  }
  return true;
}

// Turns a permutation of 1..n into one of 0..n-1, for example {3, 1, 2} into {2, 0, 1}. Everything
// is checked before the first value changes, so a refused vector comes back as it was.
bool MatrixRenumbering::normalizeOneBasedPermutation(std::vector<int>& perm) {
  if (perm.empty()) return false;
  const int n = static_cast<int>(perm.size());
  std::vector<char> seen(n + 1, 0);
  for (int v : perm) {
    if (v < 1 || v > n || seen[v]) return false;
    seen[v] = 1;
  }
  for (int& v : perm) --v;
  return true;
}

// Keeps the first use of each valid index and gives the remaining places the unused indexes in
// ascending order: {2, 2, 7} has bad places 1 and 2 and lacks 0 and 1, so it becomes {2, 0, 1}.
// The result is a permutation, but the filled places carry nothing of the ordering's intent.
// `perm` changes only on success.
bool MatrixRenumbering::repairPartialPermutation(std::vector<int>& perm) {
  if (perm.empty()) return false;
  const int n = static_cast<int>(perm.size());
  std::vector<char> seen(n, 0);
  std::vector<int> bad;
  for (int k = 0; k < n; ++k) {
    const int v = perm[k];
    if (v < 0 || v >= n || seen[v]) {
      bad.push_back(k);
    } else {
      seen[v] = 1;
    }
  }
  std::vector<int> missing;
  for (int v = 0; v < n; ++v) {
    if (!seen[v]) missing.push_back(v);
  }
  if (bad.size() != missing.size()) return false;
  std::vector<int> repaired = perm;
  for (size_t k = 0; k < bad.size(); ++k) repaired[bad[k]] = missing[k];
  if (!isValidPermutation(repaired)) return false;
  perm = repaired;
  return true;
}

// A value counts as a duplicate from its second appearance on, and out-of-range values are counted
// apart. Only the first 16 entries are printed, to keep the log short for large systems.
void MatrixRenumbering::logInvalidPermutationDetails(const std::vector<int>& perm) {
  const int n = static_cast<int>(perm.size());
  int outOfRange = 0, duplicates = 0, lo = INT_MAX, hi = INT_MIN;
  std::vector<char> seen(n, 0);
  for (int v : perm) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    if (v < 0 || v >= n) {
      ++outOfRange;
    } else if (seen[v]) {
      ++duplicates;
    } else {
      seen[v] = 1;
    }
  }
  Checker::printCheck("AMD permutation invalid: n=%d, min=%d, max=%d, outOfRange=%d, duplicates=%d\n", n, lo, hi,
                      outOfRange, duplicates);
  for (int k = 0; k < std::min(n, 16); ++k) Checker::printCheck("  perm[%d] = %d\n", k, perm[k]);
}

// Builds the graph in compressed form: the neighbours of v lie in neighbours[start[v]] up to
// start[v + 1]. Each off-diagonal entry (i, c) is recorded in the lists of both i and c, while the
// diagonal and columns out of range are left out. The lists end up ascending and free of repeats,
// which both orderings below rely on.
void MatrixRenumbering::buildAdjacencyFromSparse(SparseSymmetricMatrix& m, Adjacency& adj) {
  const int n = m.dim > 0 ? m.dim : 0;
  adj.start.assign(n + 1, 0);
  adj.neighbours.clear();
  if (n == 0 || m.rowStart.empty() || m.col.empty()) return;
  // Used once to count and once to fill; both passes must see the same edges, or the fill would
  // run past the counted room.
  const auto eachEdge = [&](auto&& visit) {
    for (int i = 0; i < n; ++i)
      for (int k = m.rowStart[i]; k < m.rowStart[i + 1]; ++k) {
        const int c = m.col[k];
        if (c >= 0 && c < n && c != i) visit(i, c);
      }
  };
  std::vector<int>& start = adj.start;
  // Counts go one place up so that the running sum turns them into list starts: the edges (1, 0)
  // and (2, 0) with n = 3 give {0, 2, 1, 1}, then {0, 2, 3, 4}.
  eachEdge([&](int i, int c) {
    ++start[i + 1];
    ++start[c + 1];
  });
  for (int v = 0; v < n; ++v) start[v + 1] += start[v];
  adj.neighbours.resize(static_cast<size_t>(start[n]));
  // Separate write positions, since `start` is still needed for the list bounds afterwards.
  std::vector<int> fill(start.begin(), start.end() - 1);
  // Rows in order with ascending columns below the diagonal fill each list
  // ascending already: first its own row's lower columns, then the later
  // rows that hold it, in row order.
  eachEdge([&](int i, int c) {
    adj.neighbours[fill[i]++] = c;
    adj.neighbours[fill[c]++] = i;
  });
  // Any other storage order (or a column given twice) is put right here.
  int* list = adj.neighbours.data();
  // Lists are closed up in place as repeats drop out. Both bounds of v are read before start[v] is
  // overwritten, and start[v + 1] keeps its old value until the next turn.
  int kept = 0;
  for (int v = 0; v < n; ++v) {
    int* first = list + start[v];
    int* last = list + start[v + 1];
    if (!std::is_sorted(first, last)) std::sort(first, last);
    last = std::unique(first, last);
    start[v] = kept;
    kept = static_cast<int>(std::copy(first, last, list + kept) - list);
  }
  start[n] = kept;
  adj.neighbours.resize(static_cast<size_t>(kept));
}

// Walks the graph breadth first from an unknown of low degree, visiting neighbours by rising
// degree, and reverses the order found. On the path 0-1-2 it starts at 0, visits 0, 1, 2 and
// returns {2, 1, 0}.
void MatrixRenumbering::computeRcmOrder(const Adjacency& adj, std::vector<int>& perm) {
  const int n = adj.size();
  perm.assign(n, -1);
  std::vector<char> visited(n, 0);
  std::vector<int> order;
  order.reserve(n);
  std::vector<int> queue(n);
  std::vector<int> next;
  auto degree = [&](int v) { return adj.degree(v); };
  // Unknowns sorted by degree then index: the next start is the first unvisited one.
  std::vector<int> byDegree(n);
  for (int v = 0; v < n; ++v) byDegree[v] = v;
  std::stable_sort(byDegree.begin(), byDegree.end(), [&](int a, int b) { return degree(a) < degree(b); });
  // Only moves forward, since a visited unknown never becomes unvisited; the scan over all starts
  // is therefore linear in total.
  size_t startAt = 0;
  // Each turn covers one connected component, so a graph in several pieces is ordered completely.
  // While `order` is short of n an unvisited unknown remains, which ends the inner scan in range.
  while (static_cast<int>(order.size()) < n) {
    while (visited[byDegree[startAt]]) ++startAt;
    int head = 0, tail = 0;
    const int start = byDegree[startAt];
    visited[start] = 1;
    queue[tail++] = start;
    while (head < tail) {
      const int v = queue[head++];
      order.push_back(v);
      // Neighbours are marked visited only after sorting, so a repeat within one adjacency list
      // would be queued twice and overrun the n places of `queue`. The lists must therefore be
      // free of repeats.
      next.clear();
      for (const int* w = adj.begin(v); w != adj.end(v); ++w) {
        if (!visited[*w]) next.push_back(*w);
      }
      // Ties in degree go to the lower index, which makes the order the same on every run.
      std::sort(next.begin(), next.end(), [&](int a, int b) {
        return degree(a) != degree(b) ? degree(a) < degree(b) : a < b;
      });
      for (int w : next) {
        visited[w] = 1;
        queue[tail++] = w;
      }
    }
  }
  for (int k = 0; k < n; ++k) perm[k] = order[n - 1 - k];
}

// Offers AMD the same graph in up to four forms and stops at the first that yields a valid
// permutation. On false, `perm` may hold the leftovers of a failed attempt, and the caller has to
// compute another order.
bool MatrixRenumbering::computeAmdOrder(const Adjacency& adj, std::vector<int>& perm) {
  const int n = adj.size();
  int isolated = 0;
  for (int v = 0; v < n; ++v) isolated += adj.degree(v) == 0 ? 1 : 0;
  Checker::printCheck("AMD graph stats: n=%d, isolated=%d\n", n, isolated);
  struct Variant {
    const char* name;
    bool diag;
    bool full;
  };
  // For unknown 1 of the path 0-1-2 the four forms list {0, 1, 2}, {0, 2}, {0, 1} and {0}: with or
  // without the diagonal, both triangles or only the smaller indexes.
  const Variant variants[] = {{"full+diag", true, true}, {"full", false, true}, {"tri+diag", true, false},
                              {"tri", false, false}};
  for (const Variant& variant : variants) {
    std::vector<int> starts(n + 1, 0);
    std::vector<int> rows;
    for (int j = 0; j < n; ++j) {
      // Neighbour lists are ascending, so j fits in order among them.
      bool placed = !variant.diag;
      for (const int* w = adj.begin(j); w != adj.end(j); ++w) {
        const int v = *w;
        if (!placed && v > j) {
          rows.push_back(j);
          placed = true;
        }
        if (variant.full || v < j) rows.push_back(v);
      }
      // With no neighbour above j, the diagonal goes last and the column stays ascending.
      if (!placed) rows.push_back(j);
      starts[j + 1] = static_cast<int>(rows.size());
    }
    const int* rowPtr = rows.empty() ? nullptr : rows.data();
    if (amd_valid(n, n, starts.data(), rowPtr) == AMD_INVALID) {
      Checker::printCheck("AMD input[%s] is invalid.\n", variant.name);
      continue;
    }
    perm.assign(n, 0);
    double control[AMD_CONTROL];
    double info[AMD_INFO];
    amd_defaults(control);
    const int status = amd_order(n, starts.data(), rowPtr, perm.data(), control, info);
    Checker::printCheck("AMD attempt[%s]: status=%d, nnz=%d, nzAAT=%.0f, ndense=%.0f\n", variant.name, status,
                        starts[n], info[AMD_NZ_A_PLUS_AT], info[AMD_NDENSE]);
    if (status != AMD_OK && status != AMD_OK_BUT_JUMBLED) continue;
    if (isValidPermutation(perm)) return true;
    // Tried only after the 0-based test has failed, so a correct result is never shifted.
    if (normalizeOneBasedPermutation(perm)) {
      Checker::printCheck("AMD permutation[%s] looked 1-based; normalized to 0-based.\n", variant.name);
      return true;
    }
    // The repair runs on a copy and only decides which message is logged; the variant is dropped
    // either way.
    std::vector<int> repaired = perm;
    if (repairPartialPermutation(repaired)) {
      Checker::printCheck(
          "AMD permutation[%s] was partially invalid and repaired, but repaired permutations are disabled for "
          "safety.\n",
          variant.name);
      continue;
    }
    Checker::printCheck("AMD permutation[%s] was invalid.\n", variant.name);
    logInvalidPermutationDetails(perm);
  }
  Checker::printCheck("AMD returned no valid permutation for all input variants. Falling back to RCM.\n");
  return false;
}

// Reorders rows and columns together and keeps the lower triangle: an entry between new indexes a
// and b goes to row max(a, b), column min(a, b). With perm {2, 0, 1} the old entry (2, 1) has new
// indexes 0 and 2 and lands at (2, 0). On false the matrix is as it was.
bool MatrixRenumbering::applyPermutationToSparseSymmetric(SparseSymmetricMatrix& m, const std::vector<int>& perm) {
  const int n = m.dim;
  if (!isValidPermutation(perm) || static_cast<int>(perm.size()) != n || m.rowStart.empty() ||
      m.diagIndex.empty() || m.col.empty() || m.getLower() == nullptr)
    return false;
  // The inverse of `perm`: from an old index to its new place.
  std::vector<int> newIndex(n);
  for (int k = 0; k < n; ++k) newIndex[perm[k]] = k;
  // Entries placed by their new row (counting, linear), then each short row
  // sorted by column: the order of one sort by (row, column), at a fraction
  // of its cost. The matrix is changed only once the result is known sound.
  std::vector<int> start(static_cast<std::size_t>(n) + 1, 0);
  std::size_t placed = 0;
  for (int r = 0; r < n; ++r) {
    const int a = newIndex[r];
    for (int k = m.rowStart[r]; k < m.rowStart[r + 1]; ++k) {
      if (m.col[k] < 0 || m.col[k] >= n) continue;
      ++start[static_cast<std::size_t>(std::max(a, newIndex[m.col[k]])) + 1];
      ++placed;
    }
  }
  // An entry skipped for its column, or row bounds that disagree with the stored length, shows up
  // as a different count and refuses the matrix.
  if (static_cast<int>(placed) != m.len) return false;
  for (int i = 0; i < n; ++i) start[i + 1] += start[i];
  // Not value-initialised: every slot is written below.
  std::unique_ptr<int[]> cols(new int[placed]);
  std::unique_ptr<double[]> values(new double[placed]);
  {
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int r = 0; r < n; ++r) {
      const int a = newIndex[r];
      for (int k = m.rowStart[r]; k < m.rowStart[r + 1]; ++k) {
        // The same test as in the counting pass, so each row receives exactly the entries counted
        // for it.
        if (m.col[k] < 0 || m.col[k] >= n) continue;
        const int b = newIndex[m.col[k]];
        const std::size_t at = static_cast<std::size_t>(next[std::max(a, b)]++);
        cols[at] = std::min(a, b);
        values[at] = m.lower[k];
      }
    }
  }
  // No column exceeds its row after the min/max placement, so sorting puts the diagonal last
  // wherever the row has one.
  for (int i = 0; i < n; ++i) {
    // Insertion sort by column: rows hold a few dozen entries at most.
    for (int e = start[i] + 1; e < start[i + 1]; ++e) {
      const int c = cols[e];
      const double v = values[e];
      int f = e;
      for (; f > start[i] && cols[f - 1] > c; --f) {
        cols[f] = cols[f - 1];
        values[f] = values[f - 1];
      }
      cols[f] = c;
      values[f] = v;
    }
    // Every row ends on its diagonal, with no column twice.
    if (start[i + 1] == start[i] || cols[start[i + 1] - 1] != i) return false;
    for (int e = start[i] + 1; e < start[i + 1]; ++e)
      if (cols[e] == cols[e - 1]) return false;
  }
  // The entry count is unchanged, so the new layout is written over the old arrays without
  // resizing them.
  for (int i = 0; i < n; ++i) {
    m.rowStart[i] = start[i];
    m.diagIndex[i] = start[i + 1] - 1;
  }
  m.rowStart[n] = start[n];
  std::copy(cols.get(), cols.get() + placed, m.col.begin());
  std::copy(values.get(), values.get() + placed, m.lower.begin());
  return true;
}

// Gathers b[i] from old[perm[i]], so {10, 20, 30} under {2, 0, 1} becomes {30, 10, 20}. The copy
// is needed because writing in place would overwrite values still to be read.
void MatrixRenumbering::permuteRhs(Vector& b, const std::vector<int>& perm) {
  if (b.data.empty()) return;
  std::vector<double> old = b.data;
  for (size_t i = 0; i < perm.size() && i < b.data.size(); ++i) {
    // A negative index turns into a huge unsigned one and fails this test too; the entry then
    // keeps its value.
    if (static_cast<size_t>(perm[i]) < old.size()) b.data[i] = old[perm[i]];
  }
}

// Undoes permuteRhs's order: {30, 10, 20} under {2, 0, 1} returns to {10, 20, 30}. An invalid
// `perm` or a solution shorter than it leaves x as it is, without a message.
void MatrixRenumbering::backmapSolution(Vector& x, const std::vector<int>& perm) {
  if (!isValidPermutation(perm) || x.data.empty() || x.data.size() < perm.size()) return;
  // Starts as a copy of x, so entries beyond the permutation's length keep their values.
  std::vector<double> mapped(x.data);
  for (size_t i = 0; i < perm.size(); ++i) mapped[perm[i]] = x.data[i];
  x.data = mapped;
  utility::Outputter::printOutput("Applied inverse renumbering map to solution output\n");
}

}  // namespace matrix

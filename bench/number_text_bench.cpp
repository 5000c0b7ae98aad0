// How long the data files' number formats take per number: putExp in the
// forms the large files use, the inline forms the writers call, putInt for
// ids and padded columns, and a whole Matrix Market file (in the working
// directory, removed afterwards). Prints nanoseconds per number or line,
// best of several passes (a shared machine disturbs single passes).
//
// Usage: number_text_bench [numbers per form, default 2000000]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/io/NumberText.h"
#include "linalg/MatrixFiles.h"
#include "linalg/SparseSymmetricMatrix.h"

namespace {

constexpr std::size_t kBlock = 1 << 16;

using Clock = std::chrono::steady_clock;

template <class Pass>
double bestNanosecondsPerItem(std::size_t items, Pass pass) {
  double best = 1e300;
  for (int repeat = 0; repeat < 5; ++repeat) {
    const Clock::time_point start = Clock::now();
    pass();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::min(best, seconds * 1e9 / static_cast<double>(items));
  }
  return best;
}

// Values shaped like the files' own: conductances of both signs over a few
// decades, temperatures near a few hundred, coordinates of a machine.
std::vector<double> sampleValues(std::size_t count, double low, double high, bool bothSigns, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> exponent(std::log10(low), std::log10(high));
  std::vector<double> values(count);
  for (double& v : values) {
    v = std::pow(10.0, exponent(random));
    if (bothSigns && (random() & 1)) v = -v;
  }
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 2000000;
  // A block's worth of text, written over again and again (the writers'
  // blocks stay in the cache; a text of all numbers would measure memory).
  std::vector<char> text(kBlock + 4096);
  volatile char sink = 0;
  const struct {
    const char* name;
    double low, high;
    bool bothSigns;
    int precision, width;
    char sign;
  } forms[] = {
      {"% .15e  matrix values", 1e-4, 1e2, true, 15, 0, ' '},
      {"%.15e   temperatures", 20.0, 400.0, false, 15, 0, 0},
      {"%.15e   coordinates", 1e-3, 2e-1, true, 15, 0, 0},
      {"%14.6e  mesh coordinates", 1e-3, 2e-1, true, 6, 14, 0},
      {"%14.5e  element values", 1e-2, 1e6, true, 5, 14, 0},
  };
  for (const auto& form : forms) {
    const std::vector<double> values = sampleValues(count, form.low, form.high, form.bothSigns, 75);
    const double ns = bestNanosecondsPerItem(count, [&] {
      char* at = text.data();
      for (double v : values) {
        at = io::putExp(at, v, form.precision, form.width, form.sign);
        *at++ = '\n';
        if (at >= text.data() + kBlock) at = text.data();
      }
      sink = sink + text[static_cast<std::size_t>(at - text.data()) / 2];
    });
    std::printf("putExp %-28s %6.2f ns/number\n", form.name, ns);
  }
  // The inline forms, as the writers call them.
  {
    const std::vector<double> values = sampleValues(count, 1e-4, 1e2, true, 75);
    const double ns = bestNanosecondsPerItem(count, [&] {
      char* at = text.data();
      for (double v : values) {
        at = io::putExpAs<15, ' '>(at, v);
        *at++ = '\n';
        if (at >= text.data() + kBlock) at = text.data();
      }
      sink = sink + text[static_cast<std::size_t>(at - text.data()) / 2];
    });
    std::printf("putExpAs<15, ' '> %-22s %6.2f ns/number\n", "matrix values", ns);
  }
  {
    const std::vector<double> values = sampleValues(count, 1e-3, 2e-1, true, 75);
    const double ns = bestNanosecondsPerItem(count, [&] {
      char* at = text.data();
      for (double v : values) {
        at = io::putExpAs<6>(at, v, 14);
        *at++ = '\n';
        if (at >= text.data() + kBlock) at = text.data();
      }
      sink = sink + text[static_cast<std::size_t>(at - text.data()) / 2];
    });
    std::printf("putExpAs<6>(14) %-24s %6.2f ns/number\n", "mesh coordinates", ns);
  }
  {
    const double ns = bestNanosecondsPerItem(count, [&] {
      char* at = text.data();
      for (std::size_t i = 0; i < count; ++i) {
        at = io::putIntInWidth<7>(at, static_cast<std::uint32_t>(i % 500000 + 1));
        *at++ = ' ';
        if (at >= text.data() + kBlock) at = text.data();
      }
      sink = sink + text[static_cast<std::size_t>(at - text.data()) / 2];
    });
    std::printf("putIntInWidth<7> ids %-19s %6.2f ns/number\n", "", ns);
  }
  for (int width : {0, 7}) {
    const double ns = bestNanosecondsPerItem(count, [&] {
      char* at = text.data();
      for (std::size_t i = 0; i < count; ++i) {
        at = io::putInt(at, static_cast<long long>(i % 500000 + 1), width);
        *at++ = ' ';
        if (at >= text.data() + kBlock) at = text.data();
      }
      sink = sink + text[static_cast<std::size_t>(at - text.data()) / 2];
    });
    std::printf("putInt %%%dd ids%-23s %6.2f ns/number\n", width, "", ns);
  }
  // A Matrix Market file of a banded matrix (fourteen entries a row in the
  // lower triangle, as an 8-node hexahedral mesh's), written and removed.
  {
    const int rows = static_cast<int>(count / 56);
    std::vector<int> starts = {0}, columns;
    std::vector<double> lower;
    const std::vector<double> values = sampleValues(count, 1e-4, 1e2, true, 76);
    for (int i = 0; i < rows; ++i) {
      for (int offset : {-1300, -1299, -1298, -1261, -1260, -1259, -1222, -1221, -1220, -39, -38, -37, -1, 0}) {
        if (i + offset < 0) continue;
        columns.push_back(i + offset);
        lower.push_back(offset == 0 ? 1.0 : values[columns.size() % values.size()]);
      }
      starts.push_back(static_cast<int>(columns.size()));
    }
    SparseSymmetricMatrix matrix;
    matrix.assign(starts, columns, lower);
    const std::size_t lines = 2 * columns.size() - static_cast<std::size_t>(rows);
    const char* path = "number_text_bench.mm";
    const double ns = bestNanosecondsPerItem(lines, [&] { matrixfiles::writeMatrixMarket(matrix, path); });
    std::remove(path);
    std::printf("%-35s %6.2f ns/line (%zu lines, the file's writes included)\n", "matrix.mm", ns, lines);
  }
  return sink == 1 ? 1 : 0;
}

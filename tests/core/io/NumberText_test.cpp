#include "core/io/NumberText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct ExpFormat {
  const char* printfFormat;
  int precision;
  int width;
  char sign;
};

// Every floating format the data files use.
const ExpFormat kFormats[] = {
    {"%.15e", 15, 0, 0},   {"% .15e", 15, 0, ' '}, {"%.16e", 16, 0, 0},   {"%14.6e", 6, 14, 0},
    {"%14.5e", 5, 14, 0},  {"%18.5e", 5, 18, 0},   {"%13.5e", 5, 13, 0},  {"% 14.5e", 5, 14, ' '},
    {"%+.15e", 15, 0, '+'}, {"%.0e", 0, 0, 0},     {"%.17e", 17, 0, 0},   {"%30.3e", 3, 30, 0},
};

std::string ours(double value, const ExpFormat& format) {
  char text[io::kMaxNumberText + 40];
  return std::string(text, io::putExp(text, value, format.precision, format.width, format.sign));
}

std::string theirs(double value, const ExpFormat& format) {
  char text[128];
  std::snprintf(text, sizeof text, format.printfFormat, value);
  return text;
}

// What a temporary file holds (up to a little past `size` bytes); the file
// is closed.
std::string readBackAndClose(std::FILE* f, std::size_t size) {
  std::rewind(f);
  std::string read(size + 10, '\0');
  read.resize(std::fread(&read[0], 1, read.size(), f));
  std::fclose(f);
  return read;
}

// Writes through a block writer on a temporary file what `write(out,
// expected)` puts, `write` adding to `expected` the same text as printf
// forms it; the file read back must hold exactly that.
template <class Write>
void expectBlockWriterWrites(Write write) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::string expected;
  {
    io::BlockWriter out(f);
    write(out, expected);
    EXPECT_TRUE(out.flush());
  }
  EXPECT_EQ(readBackAndClose(f, expected.size()), expected);
}

double fromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(NumberText, ExponentFormsMatchPrintfOnHardCases) {
  std::vector<double> cases = {
      0.0, -0.0, 1.0, -1.0, 10.0, 0.1, 1e-5, 1e5, 1e22, 1e23, 9.999999999999999e22,
      std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
      DBL_MIN, std::nextafter(DBL_MIN, 0.0), 1e-320, 2.2250738585072014e-308, DBL_MAX, -DBL_MAX,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      // Values whose next digit is exactly or nearly 5 at the cut of some precision.
      0.5, 1.5, 2.5, 1.25, 1.0000005, 9.9999995, 9.99999949999, 9.9999995000001,
      1.2345675, 1.23456785, 0.30000000000000004, 123456.5, 9.5, 99.5, 999999.5,
      1.0000000000000002, 0.9999999999999999, 4.35, 2.675, 1.005, 5e-324 * 3,
      1.7976931348623157e308, 6.02214076e23, 1.602176634e-19, 8.854187817e-12,
      40.0, 42.5078, 2e5, 25.0, -273.15};
  for (int e = -320; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    cases.push_back(p);
    cases.push_back(std::nextafter(p, 0.0));
    cases.push_back(std::nextafter(p, DBL_MAX));
    cases.push_back(-5.0 * p);
  }
  for (double value : cases)
    for (const ExpFormat& format : kFormats)
      ASSERT_EQ(ours(value, format), theirs(value, format)) << format.printfFormat << " of " << value;
}

TEST(NumberText, ExponentFormsMatchPrintfOnRandomBitPatterns) {
  std::mt19937_64 random(20);
  for (int i = 0; i < 200000; ++i) {
    const double value = fromBits(random());
    const ExpFormat& format = kFormats[i % (sizeof kFormats / sizeof kFormats[0])];
    ASSERT_EQ(ours(value, format), theirs(value, format)) << format.printfFormat;
  }
}

// Decimal ties (a digit string ending in 5 one place past the cut) and the
// decade edges (9.99..9 with a 5 behind it), as the nearest doubles and their
// neighbours, at every precision: the values where a rounding shortcut fails.
TEST(NumberText, ExponentFormsMatchPrintfAtTiesAndDecadeEdgesOfEveryPrecision) {
  std::mt19937_64 random(2020);
  for (int precision = 0; precision <= 17; ++precision) {
    std::vector<double> cases;
    for (int i = 0; i < 4000; ++i) {
      std::string text = std::to_string(1 + random() % 9) + ".";
      for (int d = 0; d < precision; ++d) text += static_cast<char>('0' + random() % 10);
      text += i % 4 == 3 ? "49999999" : "5";
      const int exponent = static_cast<int>(random() % 640) - 320;
      const double value = std::strtod((text + "e" + std::to_string(exponent)).c_str(), nullptr);
      cases.push_back(value);
      cases.push_back(std::nextafter(value, 0.0));
      cases.push_back(-std::nextafter(value, DBL_MAX));
    }
    for (int exponent = -324; exponent <= 308; ++exponent) {
      const std::string nines = "9." + std::string(static_cast<size_t>(precision), '9');
      for (const char* tail : {"5", "4999", "50001", ""}) {
        const double value = std::strtod((nines + tail + "e" + std::to_string(exponent)).c_str(), nullptr);
        cases.push_back(value);
        cases.push_back(std::nextafter(value, 0.0));
        cases.push_back(std::nextafter(value, DBL_MAX));
      }
    }
    for (double value : cases) {
      char mine[io::kMaxNumberText + 8];
      char reference[128];
      const std::string got(mine, io::putExp(mine, value, precision));
      std::snprintf(reference, sizeof reference, "%.*e", precision, value);
      ASSERT_EQ(got, reference) << "precision " << precision << " bits of " << value;
    }
  }
}

// Every binary exponent (subnormals included) at every precision and sign
// form, with random significands of full and of short length: short ones
// are the doubles whose decimal expansion ends early, so they reach the
// exact ties and the values just beside them.
TEST(NumberText, ExponentFormsMatchPrintfForEveryBinaryExponentAndPrecision) {
  std::mt19937_64 random(75);
  const char signs[] = {0, ' ', '+'};
  for (std::uint64_t biased = 0; biased < 2047; ++biased) {
    for (int precision = 0; precision <= 17; ++precision) {
      for (int k = 0; k < 3; ++k) {
        std::uint64_t significand = random() & ((std::uint64_t{1} << 52) - 1);
        if (k == 1) significand &= ~((std::uint64_t{1} << (random() % 53)) - 1);  // trailing zero bits
        const double value = fromBits((random() & (std::uint64_t{1} << 63)) | (biased << 52) | significand);
        const char sign = signs[(biased + static_cast<std::uint64_t>(k)) % 3];
        const int width = k == 2 ? static_cast<int>(random() % 32) : 0;
        char format[16];
        std::snprintf(format, sizeof format, "%%%s%d.%de", sign == 0 ? "" : sign == ' ' ? " " : "+", width, precision);
        char reference[128];
        std::snprintf(reference, sizeof reference, format, value);
        char mine[io::kMaxNumberText + 32];
        ASSERT_EQ(std::string(mine, io::putExp(mine, value, precision, width, sign)), reference)
            << format << " of bits " << std::hex << (biased << 52 | significand);
      }
    }
  }
}

// Integers of sixteen digits are exact doubles whose "%.15e" shows their own
// digits: every digit in every place, in both halves of the digit string.
TEST(NumberText, ExponentFormsOfIntegersShowEveryDigitInEveryPlace) {
  for (std::uint64_t i = 0; i < 300000; ++i) {
    const std::uint64_t n = 1000000000000000ull + (i * 1234567891ull * 7919ull) % 8000000000000000ull;
    const double value = static_cast<double>(n);
    char mine[io::kMaxNumberText];
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.15e", value);
    ASSERT_EQ(std::string(mine, io::putExp(mine, value, 15)), reference) << n;
  }
}

// Small integers and halves are exact in binary: their texts at a precision
// that cuts them in the middle are the ties that printf settles to even.
TEST(NumberText, ExponentFormsSettleExactTiesAsPrintfDoes) {
  for (int n = 0; n <= 20000; ++n) {
    for (double value : {n + 0.5, n * 0.25, n * 1e3 + 5.0, -(n + 0.125)}) {
      for (int precision : {0, 1, 2, 3, 4, 5}) {
        char mine[io::kMaxNumberText];
        char reference[64];
        std::snprintf(reference, sizeof reference, "%.*e", precision, value);
        ASSERT_EQ(std::string(mine, io::putExp(mine, value, precision)), reference) << precision << " " << value;
      }
    }
  }
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// A library may set the x87 unit to double precision or another rounding:
// the numbers must stay the exactly rounded ones (those printf gives in the
// default mode, as the tests above show).
TEST(NumberText, ExponentFormsStayExactWhenTheFloatingUnitIsReconfigured) {
  char warm[io::kMaxNumberText];
  io::putExp(warm, 1.0, 15);  // a first call in the default mode
  unsigned short saved;
  __asm__ volatile("fnstcw %0" : "=m"(saved));
  std::mt19937_64 random(7);
  for (unsigned short control : {static_cast<unsigned short>((saved & ~0x0f00) | 0x0200),    // double precision
                                 static_cast<unsigned short>((saved & ~0x0f00) | 0x0f00)}) {  // truncating
    __asm__ volatile("fldcw %0" : : "m"(control));
    std::string mismatch;
    for (int i = 0; i < 40000 && mismatch.empty(); ++i) {
      const double value = fromBits(random());
      for (int precision : {15, 16, 6, 5}) {
        char mine[io::kMaxNumberText];
        char exact[io::kMaxNumberText];
        const std::string got(mine, io::putExp(mine, value, precision));
        const std::string expected(
            exact, std::to_chars(exact, exact + sizeof exact, value, std::chars_format::scientific, precision).ptr);
        if (got != expected) mismatch = got + " vs " + expected;
      }
    }
    __asm__ volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(mismatch, "") << "control word " << control;
  }
}
#endif

TEST(NumberText, IntegersMatchPrintf) {
  const long long cases[] = {0, 1, -1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 100000, 999999, 1000000,
                             9999999, 10000000, 99999999, 100000000, 999999999, -99999, -100000,
                             2147483647LL, -2147483648LL, 1234567, -12345678, 9223372036854775807LL,
                             -9223372036854775807LL - 1};
  const int widths[] = {0, 1, 6, 7, 8, 12, 25};
  for (long long value : cases) {
    for (int width : widths) {
      char mine[io::kMaxNumberText + 25];
      char reference[64];
      const std::string got(mine, io::putInt(mine, value, width));
      std::snprintf(reference, sizeof reference, "%*lld", width, value);
      ASSERT_EQ(got, reference) << value << " width " << width;
    }
  }
  // Every id and count below 2 10^6 (the short form), without and with width.
  for (long long value = 0; value < 2000000; ++value) {
    char mine[io::kMaxNumberText + 8];
    char reference[64];
    const int width = static_cast<int>(value % 9);
    std::snprintf(reference, sizeof reference, "%*lld", width, value);
    ASSERT_EQ(std::string(mine, io::putInt(mine, value, width)), reference);
  }
  // Every digit count around the short form's edge (eight digits), any width.
  std::mt19937_64 random(3);
  for (int i = 0; i < 100000; ++i) {
    const long long value = static_cast<long long>(random() >> (i % 64)) * (i % 5 == 0 ? -1 : 1);
    const int width = static_cast<int>(random() % 14);
    char mine[io::kMaxNumberText + 14];
    char reference[64];
    const std::string got(mine, io::putInt(mine, value, width));
    std::snprintf(reference, sizeof reference, "%*lld", width, value);
    ASSERT_EQ(got, reference) << value << " width " << width;
  }
}

// The padded places of ids: "%8d" as a word, and its narrower widths, for
// every value below 2 10^6 and random ones of every digit count below 10^8.
TEST(NumberText, IntegersInTheirWidthMatchPrintf) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 0; v < 2000000; ++v) values.push_back(v);
  std::mt19937_64 random(8);
  for (int i = 0; i < 200000; ++i) values.push_back(static_cast<std::uint32_t>(random() % io::text_detail::kPowersOfTen[1 + i % 8]));
  values.push_back(99999999);
  for (std::uint32_t v : values) {
    char reference[16];
    std::snprintf(reference, sizeof reference, "%8u", v);
    const std::uint64_t word = io::eightPlaces(v);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(&word), 8), reference) << v;
    char mine[16];
    if (v < 10000000) {
      std::snprintf(reference, sizeof reference, "%7u", v);
      ASSERT_EQ(std::string(mine, io::putIntInWidth<7>(mine, v)), reference) << v;
    }
    if (v < 1000000) {
      std::snprintf(reference, sizeof reference, "%6u", v);
      ASSERT_EQ(std::string(mine, io::putIntInWidth<6>(mine, v)), reference) << v;
    }
    if (v < 10) {
      std::snprintf(reference, sizeof reference, "%1u", v);
      ASSERT_EQ(std::string(mine, io::putIntInWidth<1>(mine, v)), reference) << v;
    }
  }
  // The inline "%*d" of every width from 0 to 10, of values in and beyond
  // its own range (negative, 10^8 and more: those take putInt's way).
  for (long long v : {0LL, 7LL, 42LL, 999LL, 123456LL, 9999999LL, 10000000LL, 99999999LL, 100000000LL,
                      2147483647LL, -1LL, -99999LL, -2147483648LL}) {
    for (int width = 0; width <= 10; ++width) {
      char reference[32];
      std::snprintf(reference, sizeof reference, "%*lld", width, v);
      char mine[io::kMaxNumberText + 16];
      ASSERT_EQ(std::string(mine, io::putIntInline(mine, v, width)), reference) << v << " width " << width;
    }
  }
  for (std::size_t i = 0; i < values.size(); i += 7) {
    char reference[32];
    const int width = static_cast<int>(i % 9);
    std::snprintf(reference, sizeof reference, "%*u", width, values[i]);
    char mine[io::kMaxNumberText + 16];
    ASSERT_EQ(std::string(mine, io::putIntInline(mine, values[i], width)), reference) << values[i];
  }
}

// The general way, which every value off the inline path takes (zeros,
// subnormals, the rare values whose rounding the inline path cannot tell,
// three-digit exponents), for every form on its own.
TEST(NumberText, GeneralExponentFormsMatchPrintf) {
  std::mt19937_64 random(76);
  const char signs[] = {0, ' ', '+'};
  for (int i = 0; i < 300000; ++i) {
    const double value = fromBits(random());
    const int precision = i % 18;
    const char sign = signs[(i / 18) % 3];
    const int width = (i / 54) % 4 == 0 ? static_cast<int>(random() % 30) : 0;
    char format[16];
    std::snprintf(format, sizeof format, "%%%s%d.%de", sign == 0 ? "" : sign == ' ' ? " " : "+", width, precision);
    char reference[128];
    std::snprintf(reference, sizeof reference, format, value);
    char mine[io::kMaxNumberText + 32];
    ASSERT_EQ(std::string(mine, io::text_detail::putExpGeneral(mine, value, precision, width, sign)), reference)
        << format;
  }
}

// The inline forms where the writers call them with constant forms, as
// the block writer composes them, on the values of each kind of file.
TEST(NumberText, BlockWriterFormsMatchPrintf) {
  std::mt19937_64 random(77);
  expectBlockWriterWrites([&](io::BlockWriter& out, std::string& expected) {
    for (int i = 0; i < 100000; ++i) {
      const double value = i % 7 == 0 ? fromBits(random()) : std::ldexp(static_cast<double>(random() >> 11), -60 + i % 70) * (i % 2 ? 1 : -1);
      char line[256];
      out.exp(value, 15);
      out.put(' ');
      out.exp(value, 15, 0, ' ');
      out.put(' ');
      out.exp(value, 16);
      out.expLine({value, -value, 0.5 * value}, 15);
      out.expLine<15>(0.25 * value);
      out.expLine<15>(value, 3.0 * value, -value);
      std::snprintf(line, sizeof line, "%.15e % .15e %.16e%.15e %.15e %.15e\n%.15e\n%.15e %.15e %.15e\n", value, value,
                    value, value, -value, 0.5 * value, 0.25 * value, value, 3.0 * value, -value);
      expected += line;
    }
  });
}

// Columns of ids as "%d\n" lines, in runs longer and shorter than the
// writer composes at once, with the values outside the inline path
// (negative, 10^8 and above).
TEST(NumberText, BlockWriterIntegerColumnsMatchPrintf) {
  std::mt19937_64 random(5);
  expectBlockWriterWrites([&](io::BlockWriter& out, std::string& expected) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, io::BlockWriter::kLineRun - 1,
                                    io::BlockWriter::kLineRun, io::BlockWriter::kLineRun + 1, std::size_t{100000}}) {
      std::vector<int> values(count);
      for (std::size_t i = 0; i < count; ++i) {
        const int digits = static_cast<int>(random() % 10);
        int value = static_cast<int>(random() % 2147483647u);
        for (int d = digits; d < 10; ++d) value /= 10;
        values[i] = i % 17 == 3 ? -value : value;
        expected += std::to_string(values[i]) + "\n";
      }
      out.integerLines(values.data(), values.size());
    }
  });
}

TEST(NumberText, FixedFormsMatchPrintfBelowTheirLimit) {
  const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.05, 0.15, 0.25, 0.35, 2.5, -2.5, 0.45, 1.45, 9.95, 99.95,
                          999.95, 0.049999999999999996, 1e-300, -1e-300, 5e-324, 1234567.891, 40.0, 273.15,
                          9.999999999999999e16, -9.999999999999999e16, 123456789012345.67,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  const struct {
    const char* printfFormat;
    int precision;
    int width;
  } formats[] = {{"%5.1f", 1, 5}, {"%.1f", 1, 0}, {"%.0f", 0, 0}, {"%12.6f", 6, 12}, {"%.17f", 17, 0}, {"%8.3f", 3, 8}};
  std::mt19937_64 random(17);
  std::vector<double> values(std::begin(cases), std::end(cases));
  for (int i = 0; i < 20000; ++i) values.push_back(std::ldexp(static_cast<double>(random() >> 11), -40 + i % 90) * (i % 2 ? 1 : -1));
  for (double value : values) {
    for (const auto& format : formats) {
      char mine[io::kMaxNumberText + 16];
      char reference[512];
      std::snprintf(reference, sizeof reference, format.printfFormat, value);
      char* end = io::putFixed(mine, value, format.precision, format.width);
      if (std::fabs(value) >= 1e17) {
        EXPECT_EQ(end, nullptr) << value;
        continue;
      }
      ASSERT_NE(end, nullptr) << value;
      ASSERT_EQ(std::string(mine, end), reference) << format.printfFormat << " of " << value;
    }
  }
  char text[io::kMaxNumberText];
  EXPECT_EQ(io::putFixed(text, 1e17, 1), nullptr);
  EXPECT_EQ(io::putFixed(text, 1.0, 18), nullptr);
}

TEST(NumberText, BlockWriterWritesEverythingInOrderAndReportsFailure) {
  expectBlockWriterWrites([](io::BlockWriter& out, std::string& expected) {
    for (int i = 0; i < 50000; ++i) {
      char* at = out.room(io::kMaxNumberText + 2);
      char* end = io::putInt(at, i, 7);
      *end++ = '\n';
      out.advance(end);
      char line[32];
      std::snprintf(line, sizeof line, "%7d\n", i);
      expected += line;
      if (i == 20000) {  // long pieces go out whole, in their place
        const std::string longText(3 * io::BlockWriter::kRoom, 'x');
        out.put(longText);
        out.print("%s|%d\n", std::string(700, 'y').c_str(), i);
        expected += longText + std::string(700, 'y') + "|20000\n";
      }
    }
    out.expLine({1.0, -0.5, 1e-300}, 15);
    out.expLine({2.5, 0.1}, 3, ',');
    out.expLine({}, 15);
    expected += "1.000000000000000e+00 -5.000000000000000e-01 1.000000000000000e-300\n2.500e+00,1.000e-01\n\n";
    out.put(std::string("end\n"));
    expected += "end\n";
  });

  // A stream that cannot be written: the failure is kept and reported.
  std::FILE* readOnly = std::fopen("/dev/null", "r");
  ASSERT_NE(readOnly, nullptr);
  io::BlockWriter broken(readOnly);
  broken.put("text", 4);
  EXPECT_FALSE(broken.flush());
  EXPECT_TRUE(broken.failed());
  std::fclose(readOnly);
}

// Text printed into the stream before and after a writer's blocks keeps its
// place, with blocks larger than the stream's own buffer in between.
TEST(NumberText, BlockWriterKeepsTheStreamsOwnTextInPlace) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "head %d\n", 1);
  std::string expected = "head 1\n";
  {
    io::BlockWriter out(f);
    for (int i = 0; i < 300000; ++i) {
      out.exp(i * 0.5, 15, 0, ' ');
      out.put('\n');
      char line[64];
      std::snprintf(line, sizeof line, "% .15e\n", i * 0.5);
      expected += line;
    }
    EXPECT_TRUE(out.flush());
  }
  std::fprintf(f, "tail %d\n", 2);
  expected += "tail 2\n";
  std::fflush(f);
  EXPECT_EQ(readBackAndClose(f, expected.size()), expected);
}

// A file that fills: the failure is kept with its reason, and nothing is
// written after it (the file is given up; no later block lands past a gap).
TEST(NumberText, BlockWriterStopsAtTheFirstFailedWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  io::BlockWriter out(full);
  const std::string text(3 * io::BlockWriter::kRoom, 'x');
  for (int i = 0; i < 40; ++i) out.put(text);
  EXPECT_FALSE(out.flush());
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), ENOSPC);
  std::fclose(full);
}

}  // namespace

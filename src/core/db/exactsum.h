// Sums of numbers that are a function of the numbers alone, never of the
// order they are added in: the same rows summed by a scan, by an index walk,
// by a server's parallel workers (each adding its share, the shares added in
// the order the workers finish) or by the program from the rows at hand give
// the same double to the last bit, on every engine.
//
// A double is taken as the shortest decimal that reads back to it (the text
// the program and a server print of it), the decimals are added exactly and
// the total is rounded once to the nearest double. So 0.1 + 0.2 is 0.3, as
// the operator adds the amounts shown.
//
// In SQL (every SQLite connection openConnection() opens has the functions;
// a server reads them through serverStatement()):
//   jxc_sum(x)    the sum over a group's rows (or a window), NULL over no
//                 value, as sum() is;
//   jxc_total(x)  the same, 0 over no value, as total() is.
//   jxc_total(x, n) the same with each value counted n times (n a count:
//                 a whole number, not negative; NULL counts none): the
//                 total of rows grouped by their value, each group's value
//                 with its count(*), is the total of the rows themselves.
// A value that is not NULL is taken as a double first (an integer or a
// number text as SQLite's total() reads it).
#pragma once

#include <cstdint>
#include <memory>

namespace jxc::db {

class ExactSum {
public:
    ExactSum();
    ~ExactSum();
    ExactSum(const ExactSum &other);
    ExactSum &operator=(const ExactSum &other);

    void add(double x);
    // Takes back a value added before (a window's row leaving its frame).
    void subtract(double x);
    // The sum rounded to the nearest double (0 when nothing was added).
    double value() const;
    // Values added and not taken back.
    std::int64_t count() const { return m_count; }

    // The shortest decimal that reads back to a finite `x`, as
    // digits * 10^exponent (digits at most 17 of them).
    static void shortestDecimal(double x, std::int64_t &digits, int &exponent);

private:
    struct Wide;  // the exact sum where the fast one would overflow
    void put(std::int64_t digits, int exponent);
    // The fast sum: m_head * 10^m_exponent, while it fits.
    __int128 m_head = 0;
    int m_exponent = 0;
    bool m_headUsed = false;
    std::int64_t m_count = 0;
    // Infinities and NaN, added as doubles add them.
    double m_special = 0;
    bool m_hasSpecial = false;
    std::unique_ptr<Wide> m_wide;
};

// The names of the SQL functions.
inline constexpr const char *kExactSumFunction = "jxc_sum";
inline constexpr const char *kExactTotalFunction = "jxc_total";

} // namespace jxc::db

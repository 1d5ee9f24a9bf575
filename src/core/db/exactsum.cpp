#include "core/db/exactsum.h"

#include "core/db/dbinternal.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace jxc::db {

namespace {

using Wide128 = unsigned __int128;

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::uint64_t kLimb = 1000000000;  // a limb of the wide sum: 9 decimal digits
constexpr std::uint64_t kLimbPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

__int128 pow10Int128(int n)
{
    static const auto table = [] {
        std::vector<__int128> t(39);
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    return table[size_t(n)];
}

std::string digitsOf(Wide128 v)
{
    if (v == 0)
        return "0";
    std::string s;
    while (v != 0) {
        s.push_back(char('0' + int(v % 10)));
        v /= 10;
    }
    std::reverse(s.begin(), s.end());
    return s;
}

// A decimal text "[-]<digits>e<exponent>" read to the nearest double (no
// decimal point: the locale's does not matter).
double readDecimal(bool negative, const std::string &digits, int exponent)
{
    std::string text;
    text.reserve(digits.size() + 16);
    if (negative)
        text.push_back('-');
    text += digits;
    text.push_back('e');
    text += std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

// The powers of ten that are doubles exactly (5^22 < 2^53).
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPow10Max = 22;

// The double nearest to (-)magnitude * 10^exponent, as readDecimal reads its
// text. Where the digits and the power of ten are both doubles exactly (at
// most 2^53, 10^0 to 10^22), one multiplication or division of the two is
// rounded once to the nearest double (IEEE 754): that is the answer, and no
// text is written and read. A grouping's sums are read once per group, a
// sum of one or a few short decimals nearly always so.
double nearestDouble(bool negative, Wide128 magnitude, int exponent)
{
    constexpr Wide128 exactDigits = Wide128(1) << 53;
    if (magnitude <= exactDigits && exponent >= -kExactPow10Max && exponent <= kExactPow10Max) {
        const double digits = double(std::uint64_t(magnitude));
        const double r = exponent >= 0 ? digits * kExactPow10[exponent] : digits / kExactPow10[-exponent];
        return negative ? -r : r;
    }
    return readDecimal(negative, digitsOf(magnitude), exponent);
}

} // namespace

// A non-negative decimal of any size: limbs of 9 digits, the lowest first,
// times 10^exponent.
struct BigDecimal {
    std::vector<std::uint32_t> limbs;
    int exponent = 0;
    bool used = false;

    void scaleUp(int places)
    {
        // Multiplies by 10^places (the exponent is the caller's to lower).
        const int whole = places / 9;
        const std::uint64_t factor = kLimbPow10[places % 9];
        std::uint64_t carry = 0;
        for (std::uint32_t &limb : limbs) {
            const std::uint64_t t = std::uint64_t(limb) * factor + carry;
            limb = std::uint32_t(t % kLimb);
            carry = t / kLimb;
        }
        while (carry != 0) {
            limbs.push_back(std::uint32_t(carry % kLimb));
            carry /= kLimb;
        }
        limbs.insert(limbs.begin(), size_t(whole), 0u);
    }

    void add(Wide128 magnitude, int at)
    {
        if (magnitude == 0)
            return;
        if (!used) {
            exponent = at;
            used = true;
        }
        if (at < exponent) {
            scaleUp(exponent - at);
            exponent = at;
        }
        const int offset = at - exponent;
        const size_t first = size_t(offset / 9);
        const std::uint64_t factor = kLimbPow10[offset % 9];
        std::vector<std::uint32_t> part;
        std::uint64_t carry = 0;
        for (Wide128 v = magnitude; v != 0; v /= kLimb) {
            const std::uint64_t t = std::uint64_t(v % kLimb) * factor + carry;
            part.push_back(std::uint32_t(t % kLimb));
            carry = t / kLimb;
        }
        for (; carry != 0; carry /= kLimb)
            part.push_back(std::uint32_t(carry % kLimb));
        if (limbs.size() < first + part.size())
            limbs.resize(first + part.size(), 0u);
        std::uint64_t c = 0;
        size_t i = first;
        for (size_t j = 0; j < part.size() || c != 0; ++j, ++i) {
            if (i == limbs.size())
                limbs.push_back(0u);
            const std::uint64_t t = std::uint64_t(limbs[i]) + (j < part.size() ? part[j] : 0u) + c;
            limbs[i] = std::uint32_t(t % kLimb);
            c = t / kLimb;
        }
    }

    void trim()
    {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
    }

    std::string digits() const
    {
        std::string s;
        size_t top = limbs.size();
        while (top > 0 && limbs[top - 1] == 0)
            --top;
        if (top == 0)
            return "0";
        s = std::to_string(limbs[top - 1]);
        for (size_t i = top - 1; i-- > 0;) {
            const std::string part = std::to_string(limbs[i]);
            s.append(9 - part.size(), '0');
            s += part;
        }
        return s;
    }
};

struct ExactSum::Wide {
    BigDecimal positive;
    BigDecimal negative;

    void add(__int128 value, int exponent)
    {
        if (value < 0)
            negative.add(Wide128(0) - Wide128(value), exponent);
        else
            positive.add(Wide128(value), exponent);
    }

    // positive - negative, rounded to the nearest double.
    double value() const
    {
        BigDecimal p = positive;
        BigDecimal n = negative;
        if (!p.used)
            p.exponent = n.exponent;
        if (!n.used)
            n.exponent = p.exponent;
        const int low = std::min(p.exponent, n.exponent);
        if (p.exponent > low)
            p.scaleUp(p.exponent - low);
        if (n.exponent > low)
            n.scaleUp(n.exponent - low);
        p.trim();
        n.trim();
        // Compare the magnitudes, then take the smaller from the larger.
        bool negativeResult = false;
        if (p.limbs.size() != n.limbs.size()) {
            negativeResult = n.limbs.size() > p.limbs.size();
        } else {
            for (size_t i = p.limbs.size(); i-- > 0;) {
                if (p.limbs[i] != n.limbs[i]) {
                    negativeResult = n.limbs[i] > p.limbs[i];
                    break;
                }
            }
        }
        BigDecimal &big = negativeResult ? n : p;
        const BigDecimal &small = negativeResult ? p : n;
        std::int64_t borrow = 0;
        for (size_t i = 0; i < big.limbs.size(); ++i) {
            std::int64_t t = std::int64_t(big.limbs[i]) - (i < small.limbs.size() ? std::int64_t(small.limbs[i]) : 0) - borrow;
            borrow = t < 0 ? 1 : 0;
            if (t < 0)
                t += std::int64_t(kLimb);
            big.limbs[i] = std::uint32_t(t);
        }
        return readDecimal(negativeResult, big.digits(), low);
    }
};

ExactSum::ExactSum() = default;
ExactSum::~ExactSum() = default;

ExactSum::ExactSum(const ExactSum &other)
    : m_head(other.m_head), m_exponent(other.m_exponent), m_headUsed(other.m_headUsed), m_count(other.m_count),
      m_special(other.m_special), m_hasSpecial(other.m_hasSpecial),
      m_wide(other.m_wide ? std::make_unique<Wide>(*other.m_wide) : nullptr)
{
}

ExactSum &ExactSum::operator=(const ExactSum &other)
{
    if (this != &other) {
        ExactSum copy(other);
        m_head = copy.m_head;
        m_exponent = copy.m_exponent;
        m_headUsed = copy.m_headUsed;
        m_count = copy.m_count;
        m_special = copy.m_special;
        m_hasSpecial = copy.m_hasSpecial;
        m_wide = std::move(copy.m_wide);
    }
    return *this;
}

void ExactSum::shortestDecimal(double x, std::int64_t &digits, int &exponent)
{
    // Most figures of the books are short decimals (amounts of cents,
    // quantities and prices of a few places). Below 10^15 there is at most
    // one decimal of j places that reads back to x (its neighbours lie
    // further apart than x's own), and the nearest integer to x * 10^j
    // finds it: the first j whose candidate reads back is the shortest.
    // The nearest integer as nearbyint() gives it (the current rounding,
    // to even by default), by adding and taking away 1.5 * 2^52: below 2^51
    // the sum's last place is a unit. Inline, where nearbyint() is a call
    // into the maths library on the baseline x86-64 the program is built for.
    constexpr double kRounder = 6755399441055744.0;
    const double magnitude = std::fabs(x);
    for (int j = 0; j <= 8 && magnitude * kPow10[j] < 1e15; ++j) {
        const double scaled = x * kPow10[j];
        const double nearest = (scaled + kRounder) - kRounder;
        if (nearest / kPow10[j] == x) {
            digits = std::int64_t(nearest);
            exponent = -j;
            return;
        }
    }
    // Else the shortest text itself, e.g. "-3.1600000000000072e+00".
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::int64_t d = 0;
    int places = 0;
    bool fraction = false;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        d = d * 10 + (*p - '0');
        if (fraction)
            ++places;
    }
    int e = 0;
    if (p < r.ptr && *p == 'e') {
        ++p;
        const bool minus = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        std::from_chars(p, r.ptr, e);
        if (minus)
            e = -e;
    }
    digits = negative ? -d : d;
    exponent = e - places;
}

void ExactSum::put(std::int64_t digits, int exponent)
{
    if (!m_headUsed) {
        m_head = digits;
        m_exponent = exponent;
        m_headUsed = true;
        return;
    }
    if (exponent >= m_exponent) {
        const int shift = exponent - m_exponent;
        if (shift <= 20) {
            __int128 sum;
            if (!__builtin_add_overflow(m_head, __int128(digits) * pow10Int128(shift), &sum)) {
                m_head = sum;
                return;
            }
        }
    } else {
        const int shift = m_exponent - exponent;
        __int128 scaled;
        __int128 sum;
        if (shift <= 38 && !__builtin_mul_overflow(m_head, pow10Int128(shift), &scaled)
            && !__builtin_add_overflow(scaled, __int128(digits), &sum)) {
            m_head = sum;
            m_exponent = exponent;
            return;
        }
    }
    if (!m_wide)
        m_wide = std::make_unique<Wide>();
    m_wide->add(digits, exponent);
}

void ExactSum::add(double x)
{
    ++m_count;
    if (!std::isfinite(x)) {
        m_special += x;
        m_hasSpecial = true;
        return;
    }
    std::int64_t digits = 0;
    int exponent = 0;
    shortestDecimal(x, digits, exponent);
    if (digits != 0)
        put(digits, exponent);
}

void ExactSum::subtract(double x)
{
    --m_count;
    if (!std::isfinite(x)) {
        // An infinity taken back cannot be told from the others: the sum of
        // the ones left is the sum of those added, less this one, as doubles.
        m_special -= x;
        return;
    }
    std::int64_t digits = 0;
    int exponent = 0;
    shortestDecimal(x, digits, exponent);
    if (digits != 0)
        put(-digits, exponent);
}

double ExactSum::value() const
{
    double finite = 0;
    if (m_wide) {
        Wide whole = *m_wide;
        if (m_headUsed)
            whole.add(m_head, m_exponent);
        finite = whole.value();
    } else if (m_headUsed && m_head != 0) {
        const bool negative = m_head < 0;
        finite = nearestDouble(negative, negative ? Wide128(0) - Wide128(m_head) : Wide128(m_head), m_exponent);
    }
    return m_hasSpecial ? m_special + finite : finite;
}

// --- the SQL functions ----------------------------------------------------------

namespace {

// A group's state. Most groups of a grouping by goods and partner over a
// long period are one row: their one value is kept as it is (`first`,
// `pending`) and an ExactSum is made only for a second value, so a group of
// one row makes no allocation and no decimal. The exact sum of one value is
// that value (its shortest decimal reads back to it), 0 for -0, NaN or an
// infinity as it is (oneValueSum).
struct SumState {
    ExactSum *sum;
    double first;
    bool pending;
};

double oneValueSum(double x) { return x == 0 ? 0.0 : x; }

SumState *sumStateOf(sqlite3_context *context, bool make)
{
    return static_cast<SumState *>(sqlite3_aggregate_context(context, make ? int(sizeof(SumState)) : 0));
}

// The state's ExactSum, made (with the value kept aside added) where `make`.
ExactSum *stateOf(sqlite3_context *context, bool make)
{
    SumState *state = sumStateOf(context, make);
    if (!state)
        return nullptr;
    if (!state->sum && make) {
        state->sum = new ExactSum;
        if (state->pending) {
            state->sum->add(state->first);
            state->pending = false;
        }
    }
    return state->sum;
}

// The value as total() reads it: NULL skipped, an integer or a number text
// as a double.
bool numberOf(sqlite3_value *value, double &x)
{
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        x = double(sqlite3_value_int64(value));
        return true;
    default:
        x = sqlite3_value_double(value);
        return true;
    }
}

void sumStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    double x = 0;
    if (!numberOf(argv[0], x))
        return;
    SumState *state = sumStateOf(context, true);
    if (!state) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!state->sum && !state->pending) {
        state->first = x;
        state->pending = true;
        return;
    }
    if (ExactSum *sum = stateOf(context, true))
        sum->add(x);
    else
        sqlite3_result_error_nomem(context);
}

void sumInverse(sqlite3_context *context, int, sqlite3_value **argv)
{
    double x = 0;
    if (!numberOf(argv[0], x))
        return;
    if (ExactSum *sum = stateOf(context, true))
        sum->subtract(x);
}

// The times a value of jxc_total(x, n) counts: n, a count (none where it
// is NULL).
std::int64_t timesOf(sqlite3_value *value)
{
    double n = 0;
    if (!numberOf(value, n) || !(n >= 1))
        return 0;
    return n >= 9.0e18 ? std::int64_t(9e18) : std::int64_t(n);
}

void timesStep(sqlite3_context *context, int, sqlite3_value **argv)
{
    double x = 0;
    const std::int64_t times = timesOf(argv[1]);
    if (times == 0 || !numberOf(argv[0], x))
        return;
    ExactSum *sum = stateOf(context, true);
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    for (std::int64_t i = 0; i < times; ++i)
        sum->add(x);
}

void timesInverse(sqlite3_context *context, int, sqlite3_value **argv)
{
    double x = 0;
    const std::int64_t times = timesOf(argv[1]);
    if (times == 0 || !numberOf(argv[0], x))
        return;
    if (ExactSum *sum = stateOf(context, true))
        for (std::int64_t i = 0; i < times; ++i)
            sum->subtract(x);
}

void sumResult(sqlite3_context *context, const SumState *state)
{
    const bool zeroWhenNone = sqlite3_user_data(context) != nullptr;
    const ExactSum *sum = state ? state->sum : nullptr;
    if (state && state->pending)
        sqlite3_result_double(context, oneValueSum(state->first));
    else if (sum && sum->count() > 0)
        sqlite3_result_double(context, sum->value());
    else if (zeroWhenNone)
        sqlite3_result_double(context, 0.0);
    else
        sqlite3_result_null(context);
}

void sumValue(sqlite3_context *context) { sumResult(context, sumStateOf(context, false)); }

void sumFinal(sqlite3_context *context)
{
    SumState *state = sumStateOf(context, false);
    sumResult(context, state);
    if (state) {
        delete state->sum;
        state->sum = nullptr;
        state->pending = false;
    }
}

} // namespace

namespace detail {

void addExactSumFunctions(sqlite3 *h)
{
    static int zeroWhenNone = 1;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_window_function(h, kExactSumFunction, 1, flags, nullptr, &sumStep, &sumFinal, &sumValue,
                                   &sumInverse, nullptr);
    sqlite3_create_window_function(h, kExactTotalFunction, 1, flags, &zeroWhenNone, &sumStep, &sumFinal, &sumValue,
                                   &sumInverse, nullptr);
    sqlite3_create_window_function(h, kExactTotalFunction, 2, flags, &zeroWhenNone, &timesStep, &sumFinal, &sumValue,
                                   &timesInverse, nullptr);
}

} // namespace detail

} // namespace jxc::db

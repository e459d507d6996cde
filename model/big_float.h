#pragma once
// An MPFR number owned by a value: the one arbitrary-precision type of the program. Used at the
// edges only (a deep window's centre, reference orbits, checking); hot loops use doubles.

#include <mpfr.h>

#include <string>
#include <string_view>

namespace zel {

class BigFloat {
public:
    explicit BigFloat(mpfr_prec_t bits = 64) { mpfr_init2(value_, bits); mpfr_set_zero(value_, 1); }
    BigFloat(const BigFloat& other)
    {
        mpfr_init2(value_, mpfr_get_prec(other.value_));
        mpfr_set(value_, other.value_, MPFR_RNDN);
    }
    BigFloat& operator=(const BigFloat& other)
    {
        if (this != &other) {
            mpfr_set_prec(value_, mpfr_get_prec(other.value_));
            mpfr_set(value_, other.value_, MPFR_RNDN);
        }
        return *this;
    }
    ~BigFloat() { mpfr_clear(value_); }

    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }
    mpfr_prec_t Bits() const { return mpfr_get_prec(value_); }

    // Reads decimal text in ReadDecimal's syntax, rounded to nearest; false if it is not one.
    bool SetDecimal(std::string_view text);

private:
    mpfr_t value_;
};

}  // namespace zel

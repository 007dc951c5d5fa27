#pragma once

namespace mphi {

// Two doubles in one 16-byte vector, in GCC's vector extensions: SSE2 on x86-64, NEON on
// aarch64. Each operator works lane by lane as the scalar IEEE operation (and with
// -ffp-contract=off never fuses a multiply and an add), so a lane gives the bits of the
// scalar code it repeats on either machine.
typedef double double_pair __attribute__((vector_size(16)));

// The same for memory that holds two doubles at 8-byte alignment, whatever it is declared
// as (two members of a state row, two elements of an array).
typedef double unaligned_pair __attribute__((vector_size(16), may_alias, aligned(8)));

inline double_pair load_pair(const double* from) {
    return *reinterpret_cast<const unaligned_pair*>(from);
}

inline void store_pair(double* to, double_pair value) {
    *reinterpret_cast<unaligned_pair*>(to) = value;
}

}  // namespace mphi

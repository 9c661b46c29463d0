// A stand-in for the FFTW library whose planner always fails: buffers can be
// had, plans cannot. It has no wisdom functions.

#include <cstdlib>

extern "C" {
void* fftw_malloc(std::size_t n) { return std::malloc(n); }
void fftw_free(void* p) { std::free(p); }
void* fftw_plan_r2r_1d(int, double*, double*, int, unsigned) { return nullptr; }
void fftw_destroy_plan(void*) {}
void fftw_execute(void*) {}
}

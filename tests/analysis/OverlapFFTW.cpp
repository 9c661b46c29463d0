// An FFTW fake that tells whether transforms ran at the same time: each
// execution waits for a second one to be inside too, up to half a minute
// (only a build that runs them one after the other waits that long).

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
std::atomic<int> g_inside{0};
std::atomic<int> g_peak{0};
int g_token = 0;

void Overlap(double* in, double* out)
{
    // The peak is raised with a compare-exchange: a plain load and store
    // lets the first thread write 1 over the second's 2.
    const int now = ++g_inside;
    int peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (g_peak < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (in && out)
        out[0] = in[0];
    --g_inside;
}
} // namespace

extern "C" {
void* fftw_malloc(std::size_t n) { return std::aligned_alloc(64, (n + 63) / 64 * 64); }
void fftw_free(void* p) { std::free(p); }
void* fftw_plan_r2r_1d(int, double*, double*, int, unsigned) { return &g_token; }
void fftw_destroy_plan(void*) {}
void fftw_execute(void*) { Overlap(nullptr, nullptr); }
void fftw_execute_r2r(void*, double* in, double* out) { Overlap(in, out); }
void* fftw_plan_dft_r2c_1d(int, double*, double*, unsigned) { return &g_token; }
void fftw_execute_dft_r2c(void*, double* in, double* out) { Overlap(in, out); }
int overlap_fftw_peak() { return g_peak; }
}

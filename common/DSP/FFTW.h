#pragma once
// Binding of the optional FFTW 3 library (double precision), loaded by name at
// run time and never linked. One process-wide record with the entry points,
// the wisdom file and one cached plan slot per power-of-two length. Loading
// and planning run under one recursive lock (FFTW's planner is not
// thread-safe); transforms run outside it on the calling thread's own arrays
// through FFTW's new-array execute, so threads transform in parallel. A
// library without that entry point executes under the lock through the
// slot's buffers. Once a slot is ready and its plan made, finding and running
// it takes no lock: readiness and plans are published atomically.
//
// The real transforms use FFTW's real-to-complex kinds, which it computes
// about three times as fast as the half-complex ones; their output is
// reordered into the built-in layout in one pass.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace DSP {

class CFFTWLibrary;

// The process-wide recursive lock of the binding.
std::recursive_mutex& GetFFTWLock();

class CFFTWPlan {
public:
    CFFTWPlan() = default;
    CFFTWPlan(const CFFTWPlan&) = delete;
    CFFTWPlan& operator=(const CFFTWPlan&) = delete;
    ~CFFTWPlan() { Reset(); }

    bool IsReady() const;
    // Frees what the slot holds, then allocates its buffers for n points.
    bool Initialize(CFFTWLibrary* library, std::uint64_t n);
    void Reset();

    // One transform of the caller's array through the slot's buffers; false
    // (array untouched) when the slot is not ready or the plan cannot be made.
    bool Forward(double* data);         // n values, layout of DSP::RealDFT
    bool Inverse(double* data);         // n values, as DSP::RealDFT backward
    bool CosineTransform(double* data); // n + 1 values, as DSP::CosineRDFT

    std::uint64_t Length() const { return n_; }

private:
    enum class Kind { RealToComplex, ComplexToReal, Redft00 };
    // Where one transform runs: the slot's own buffers under the lock, or the
    // calling thread's arrays outside it. The caller's array serves directly as
    // either side when FFTW finds it aligned as the plan's arrays are.
    struct Arrays {
        double* in;
        double* out;
        bool shared;
        int alignment; // of the plan's arrays; -1 when it cannot be asked
    };

    using PlanSlot = std::atomic<void*>;
    bool MakePlan(PlanSlot& plan, Kind kind);
    // Makes the plan under the lock unless it is there, then
    // transform(plan, arrays).
    template <typename Transform>
    bool Execute(PlanSlot& plan, Kind kind, Transform transform);
    void Run(void* plan, Kind kind, const Arrays& arrays, double* in, double* out) const;
    bool Fits(const Arrays& arrays, const double* data) const;

    // Set last by Initialize and cleared first by Reset: while it holds, the
    // fields below stay as they are and may be read without the lock.
    std::atomic<bool> ready_{false};
    CFFTWLibrary* library_ = nullptr;
    std::uint64_t n_ = 0;
    double* in_ = nullptr;
    double* out_ = nullptr;
    int alignment_ = -1; // FFTW's alignment class of in_; -1 when it cannot be asked
    PlanSlot r2c_{nullptr};
    PlanSlot c2r_{nullptr};
    PlanSlot redft00_{nullptr};
};

class CFFTWLibrary {
public:
    using MallocFn = void* (*)(std::size_t);
    using FreeFn = void (*)(void*);
    using PlanR2RFn = void* (*)(int n, double* in, double* out, int kind, unsigned flags);
    using DestroyPlanFn = void (*)(void*);
    using ExecuteFn = void (*)(void*);
    using ExecuteR2RFn = void (*)(void* plan, double* in, double* out);
    using PlanR2CFn = void* (*)(int n, double* in, double* out, unsigned flags);
    using ExecuteR2CFn = void (*)(void* plan, double* in, double* out);
    using AlignmentOfFn = int (*)(double* p);
    using ExportWisdomFn = void (*)(void (*writeChar)(char c, void* data), void* data);
    using ImportWisdomFn = int (*)(int (*readChar)(void* data), void* data);

    static constexpr const char* kDefaultFileName = "libfftw3.so.3";
    static constexpr int kSlotCount = 32;
    // Largest length FFTW serves here: n + 1 points must fit FFTW's int count.
    static constexpr std::uint64_t kMaxLength = std::uint64_t(1) << 30;

    CFFTWLibrary() = default;
    CFFTWLibrary(const CFFTWLibrary&) = delete;
    CFFTWLibrary& operator=(const CFFTWLibrary&) = delete;
    ~CFFTWLibrary();

    // Loads the library by file name (the loader's search order, or a path)
    // and imports its wisdom. False, with no module, when the library or one
    // of the five needed entry points is missing.
    bool Load(const char* fileName = kDefaultFileName);
    // Resets the slots, exports the wisdom and frees the library.
    void Unload();

    bool IsLoaded() const { return module_ != nullptr; }
    const std::string& WisdomPath() const { return wisdomPath_; }

    // The slot for n (rounded up to a power of two), made ready on first use;
    // returned even when it could not be made ready.
    CFFTWPlan& GetPlan(std::uint64_t n);

    MallocFn fftw_malloc = nullptr;
    FreeFn fftw_free = nullptr;
    PlanR2RFn fftw_plan_r2r_1d = nullptr;
    DestroyPlanFn fftw_destroy_plan = nullptr;
    ExecuteFn fftw_execute = nullptr;
    ExecuteR2RFn fftw_execute_r2r = nullptr; // optional: thread-safe execution
    // Optional: the real transforms; without them ForwardRealFFT and
    // InverseRealFFT fall back to the built-in FFT.
    PlanR2CFn fftw_plan_dft_r2c_1d = nullptr;
    PlanR2CFn fftw_plan_dft_c2r_1d = nullptr; // complex input (as doubles), real output
    ExecuteR2CFn fftw_execute_dft_r2c = nullptr;
    ExecuteR2CFn fftw_execute_dft_c2r = nullptr;
    AlignmentOfFn fftw_alignment_of = nullptr;
    ExportWisdomFn fftw_export_wisdom = nullptr;
    ImportWisdomFn fftw_import_wisdom = nullptr;

private:
    void ImportWisdom();
    void ExportWisdom();

    void* module_ = nullptr;
    std::string wisdomPath_;
    CFFTWPlan plans_[kSlotCount];
};

// The process-wide record, loaded by the first call (never retried).
CFFTWLibrary& GetFFTWLibrary();

// The file name the process-wide record loads; effective only before the
// first GetFFTWLibrary call (tests point it at a copy or at a missing file).
void SetFFTWLibraryFileName(const char* fileName);

// Where the wisdom of the library at libraryPath is kept: the library's full
// file name followed by ".wis" when its folder is writable for the user, else
// that file name in the user's cache folder ($XDG_CACHE_HOME or ~/.cache,
// subfolder "korvex"). Empty when no place can be found.
std::string WisdomFilePath(const std::string& libraryPath);

} // namespace DSP

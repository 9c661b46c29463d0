#include "common/DSP/FFTW.h"

#include "common/DSP/FFT/Builds.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/System.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace DSP {

namespace {

// FFTW's cosine kind and the planner flags used here.
constexpr int kREDFT00 = 3;
constexpr unsigned kPlanFlags = 1; // FFTW_DESTROY_INPUT, planning by measurement

// Loaded records per module handle: the same library loaded twice shares one
// module, and FFTW's own memory may be released only by its last user.
std::map<void*, int>& ModuleUsers()
{
    static std::map<void*, int> users;
    return users;
}

std::string& LibraryFileName()
{
    static std::string name = CFFTWLibrary::kDefaultFileName;
    return name;
}

int ReadWisdomChar(void* file) { return std::fgetc(static_cast<std::FILE*>(file)); }
void WriteWisdomChar(char c, void* text) { static_cast<std::string*>(text)->push_back(c); }

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The suite's folder in the user's cache folder; empty when there is none.
std::string CacheFolder()
{
    const std::string cache = platform::GetCacheFolder();
    return cache.empty() ? cache : cache + "/korvex";
}

// A thread's own transform arrays, aligned as fftw_malloc aligns so that
// plans made on the slot's buffers may execute on them.
class ThreadArrays {
public:
    ~ThreadArrays() { Release(); }
    // False when the arrays cannot be had.
    bool Reserve(std::uint64_t count)
    {
        if (count <= count_)
            return true;
        Release();
        const std::size_t bytes = (count * sizeof(double) + 63) / 64 * 64;
        in_ = static_cast<double*>(std::aligned_alloc(64, bytes));
        out_ = static_cast<double*>(std::aligned_alloc(64, bytes));
        if (!in_ || !out_) {
            Release();
            return false;
        }
        count_ = count;
        return true;
    }
    double* In() const { return in_; }
    double* Out() const { return out_; }

private:
    void Release()
    {
        std::free(in_);
        std::free(out_);
        in_ = out_ = nullptr;
        count_ = 0;
    }
    double* in_ = nullptr;
    double* out_ = nullptr;
    std::uint64_t count_ = 0;
};

thread_local ThreadArrays t_arrays;

// to[2k] = re * from[2k], to[2k + 1] = im * from[2k + 1] for `pairs` pairs;
// the factors are powers of two or their negatives, so the products are
// exact short of subnormal values, whatever the vector width. This pass is
// the binding's main cost beside FFTW's own (about a sixth at 1024 points),
// so it moves as many pairs at once as the processor allows.
using ScalePairsFn = void (*)(const double* __restrict, double* __restrict, std::uint64_t, double, double);

void ScalePairsScalar(const double* __restrict from, double* __restrict to, std::uint64_t pairs, double re, double im)
{
    for (std::uint64_t k = 0; k < pairs; ++k) {
        to[2 * k] = re * from[2 * k];
        to[2 * k + 1] = im * from[2 * k + 1];
    }
}

#if defined(__x86_64__)
void ScalePairsSse2(const double* __restrict from, double* __restrict to, std::uint64_t pairs, double re, double im)
{
    const __m128d factors = _mm_set_pd(im, re);
    for (std::uint64_t k = 0; k < pairs; ++k)
        _mm_storeu_pd(to + 2 * k, _mm_mul_pd(_mm_loadu_pd(from + 2 * k), factors));
}

__attribute__((target("avx2"))) void ScalePairsAvx2(const double* __restrict from, double* __restrict to,
                                                    std::uint64_t pairs, double re, double im)
{
    const __m256d factors = _mm256_set_pd(im, re, im, re);
    std::uint64_t k = 0;
    // Stores are what this pass waits for: one pair first when that aligns
    // the rest, so that no store straddles two cache lines.
    if (pairs > 0 && reinterpret_cast<std::uintptr_t>(to) % 32 == 16) {
        ScalePairsScalar(from, to, 1, re, im);
        k = 1;
    }
    for (; k + 4 <= pairs; k += 4) {
        const __m256d a = _mm256_loadu_pd(from + 2 * k);
        const __m256d b = _mm256_loadu_pd(from + 2 * k + 4);
        _mm256_storeu_pd(to + 2 * k, _mm256_mul_pd(a, factors));
        _mm256_storeu_pd(to + 2 * k + 4, _mm256_mul_pd(b, factors));
    }
    ScalePairsScalar(from + 2 * k, to + 2 * k, pairs - k, re, im);
}

ScalePairsFn ChooseScalePairs() { return FFT::CanRunAvx2Build() ? &ScalePairsAvx2 : &ScalePairsSse2; }
#else
ScalePairsFn ChooseScalePairs() { return &ScalePairsScalar; }
#endif

void ScalePairs(const double* from, double* to, std::uint64_t pairs, double re, double im)
{
    static const ScalePairsFn scale = ChooseScalePairs();
    scale(from, to, pairs, re, im);
}

// The slot of length n: the smallest power of two not below n.
int SlotIndex(std::uint64_t n)
{
    const int k = n <= 1 ? 0 : std::bit_width(n - 1);
    return k < CFFTWLibrary::kSlotCount ? k : CFFTWLibrary::kSlotCount - 1;
}

} // namespace

std::recursive_mutex& GetFFTWLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::string WisdomFilePath(const std::string& libraryPath)
{
    if (libraryPath.empty() || libraryPath[0] != '/')
        return {};
    if (platform::MayWrite(FolderOf(libraryPath)))
        return libraryPath + ".wis";
    const std::string cache = CacheFolder();
    if (cache.empty())
        return {};
    return cache + "/" + BaseName(libraryPath) + ".wis";
}

// --- CFFTWPlan ---------------------------------------------------------------

bool CFFTWPlan::IsReady() const { return ready_.load(std::memory_order_acquire); }

bool CFFTWPlan::Initialize(CFFTWLibrary* library, std::uint64_t n)
{
    std::lock_guard lock(GetFFTWLock());
    Reset();
    if (!library || !library->IsLoaded() || n == 0 || n > CFFTWLibrary::kMaxLength)
        return false;
    library_ = library;
    n_ = n;
    // n + 2: the complex side of the real transforms holds n / 2 + 1 pairs.
    in_ = static_cast<double*>(library->fftw_malloc((n + 2) * sizeof(double)));
    out_ = static_cast<double*>(library->fftw_malloc((n + 2) * sizeof(double)));
    if (!in_ || !out_) {
        Reset(); // a later use tries again
        return false;
    }
    alignment_ = library->fftw_alignment_of ? library->fftw_alignment_of(in_) : -1;
    ready_.store(true, std::memory_order_release);
    return true;
}

void CFFTWPlan::Reset()
{
    std::lock_guard lock(GetFFTWLock());
    ready_.store(false, std::memory_order_release);
    if (library_) {
        for (PlanSlot* plan : {&r2c_, &c2r_, &redft00_})
            if (void* made = plan->exchange(nullptr))
                library_->fftw_destroy_plan(made);
        if (in_)
            library_->fftw_free(in_);
        if (out_)
            library_->fftw_free(out_);
    }
    in_ = out_ = nullptr;
    library_ = nullptr;
    n_ = 0;
    alignment_ = -1;
}

bool CFFTWPlan::MakePlan(PlanSlot& plan, Kind kind)
{
    std::lock_guard lock(GetFFTWLock());
    if (plan.load(std::memory_order_relaxed))
        return true;
    const int points = static_cast<int>(n_);
    void* made = nullptr;
    switch (kind) {
    case Kind::RealToComplex:
        if (library_->fftw_plan_dft_r2c_1d && library_->fftw_execute_dft_r2c)
            made = library_->fftw_plan_dft_r2c_1d(points, in_, out_, kPlanFlags);
        break;
    case Kind::ComplexToReal:
        if (library_->fftw_plan_dft_c2r_1d && library_->fftw_execute_dft_c2r)
            made = library_->fftw_plan_dft_c2r_1d(points, in_, out_, kPlanFlags);
        break;
    case Kind::Redft00:
        made = library_->fftw_plan_r2r_1d(points + 1, in_, out_, kREDFT00, kPlanFlags);
        break;
    }
    plan.store(made, std::memory_order_release);
    return made != nullptr;
}

void CFFTWPlan::Run(void* plan, Kind kind, const Arrays& arrays, double* in, double* out) const
{
    if (arrays.shared) {
        library_->fftw_execute(plan);
        return;
    }
    switch (kind) {
    case Kind::RealToComplex:
        library_->fftw_execute_dft_r2c(plan, in, out);
        break;
    case Kind::ComplexToReal:
        library_->fftw_execute_dft_c2r(plan, in, out);
        break;
    case Kind::Redft00:
        library_->fftw_execute_r2r(plan, in, out);
        break;
    }
}

bool CFFTWPlan::Fits(const Arrays& arrays, const double* data) const
{
    return !arrays.shared && arrays.alignment >= 0 &&
           library_->fftw_alignment_of(const_cast<double*>(data)) == arrays.alignment;
}

template <typename Transform>
bool CFFTWPlan::Execute(PlanSlot& plan, Kind kind, Transform transform)
{
    // A plan is there only while the slot is ready, and a ready slot does
    // not change before exit: its fields are read without the lock.
    void* made = plan.load(std::memory_order_acquire);
    if (!made) {
        std::lock_guard lock(GetFFTWLock());
        if (!IsReady() || !MakePlan(plan, kind))
            return false;
        made = plan.load(std::memory_order_relaxed);
    }
    const bool newArrays = kind == Kind::Redft00 ? library_->fftw_execute_r2r != nullptr : true;
    if (!newArrays || !t_arrays.Reserve(n_ + 2)) {
        std::lock_guard lock(GetFFTWLock());
        transform(made, Arrays{in_, out_, true, -1});
        return true;
    }
    transform(made, Arrays{t_arrays.In(), t_arrays.Out(), false, alignment_});
    return true;
}

bool CFFTWPlan::Forward(double* data)
{
    const std::uint64_t n = n_, h = n / 2;
    return Execute(r2c_, Kind::RealToComplex, [&](void* plan, const Arrays& a) {
        // The plan may overwrite its input, which the result replaces anyway.
        double* in = a.in;
        if (Fits(a, data))
            in = data;
        else
            std::memcpy(in, data, n * sizeof(double));
        Run(plan, Kind::RealToComplex, a, in, a.out);
        // Pairs (Re X_k, Im X_k) into the built-in layout.
        const double* out = a.out;
        if (h > 1)
            ScalePairs(out + 2, data + 2, h - 1, 1.0, -1.0);
        data[0] = out[0];
        if (n >= 2)
            data[1] = out[n];
    });
}

bool CFFTWPlan::Inverse(double* data)
{
    const std::uint64_t n = n_, h = n / 2;
    return Execute(c2r_, Kind::ComplexToReal, [&](void* plan, const Arrays& a) {
        // FFTW's inverse is twice the built-in one; halving the input gives
        // the bits of halving the output, as powers of two scale exactly.
        double* in = a.in;
        if (h > 1)
            ScalePairs(data + 2, in + 2, h - 1, 0.5, -0.5);
        in[0] = 0.5 * data[0];
        in[1] = 0.0;
        if (n >= 2) {
            in[n] = 0.5 * data[1];
            in[n + 1] = 0.0;
        }
        double* out = Fits(a, data) ? data : a.out;
        Run(plan, Kind::ComplexToReal, a, in, out);
        if (out != data)
            std::memcpy(data, out, n * sizeof(double));
    });
}

bool CFFTWPlan::CosineTransform(double* data)
{
    const std::uint64_t n = n_;
    return Execute(redft00_, Kind::Redft00, [&](void* plan, const Arrays& a) {
        // REDFT00 doubles the inner terms; DSP::CosineRDFT does not.
        a.in[0] = data[0];
        for (std::uint64_t j = 1; j < n; ++j)
            a.in[j] = 0.5 * data[j];
        a.in[n] = data[n];
        Run(plan, Kind::Redft00, a, a.in, a.out);
        std::memcpy(data, a.out, (n + 1) * sizeof(double));
    });
}

// --- CFFTWLibrary ------------------------------------------------------------

CFFTWLibrary::~CFFTWLibrary() { Unload(); }

bool CFFTWLibrary::Load(const char* fileName)
{
    std::lock_guard lock(GetFFTWLock());
    Unload();
    wisdomPath_.clear();
    module_ = fileName ? platform::LoadLibrary(fileName) : nullptr;
    if (!module_)
        return false;

    auto find = [this](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(platform::GetProcAddress(module_, name));
    };
    find(fftw_malloc, "fftw_malloc");
    find(fftw_free, "fftw_free");
    find(fftw_plan_r2r_1d, "fftw_plan_r2r_1d");
    find(fftw_destroy_plan, "fftw_destroy_plan");
    find(fftw_execute, "fftw_execute");
    find(fftw_execute_r2r, "fftw_execute_r2r");
    find(fftw_plan_dft_r2c_1d, "fftw_plan_dft_r2c_1d");
    find(fftw_plan_dft_c2r_1d, "fftw_plan_dft_c2r_1d");
    find(fftw_execute_dft_r2c, "fftw_execute_dft_r2c");
    find(fftw_execute_dft_c2r, "fftw_execute_dft_c2r");
    find(fftw_alignment_of, "fftw_alignment_of");
    find(fftw_export_wisdom, "fftw_export_wisdom");
    find(fftw_import_wisdom, "fftw_import_wisdom");
    if (!fftw_malloc || !fftw_free || !fftw_plan_r2r_1d || !fftw_destroy_plan || !fftw_execute) {
        platform::FreeLibrary(module_);
        module_ = nullptr;
        fftw_malloc = nullptr;
        fftw_free = nullptr;
        fftw_plan_r2r_1d = nullptr;
        fftw_destroy_plan = nullptr;
        fftw_execute = nullptr;
        fftw_execute_r2r = nullptr;
        fftw_plan_dft_r2c_1d = nullptr;
        fftw_plan_dft_c2r_1d = nullptr;
        fftw_execute_dft_r2c = nullptr;
        fftw_execute_dft_c2r = nullptr;
        fftw_alignment_of = nullptr;
        fftw_export_wisdom = nullptr;
        fftw_import_wisdom = nullptr;
        return false;
    }

    ++ModuleUsers()[module_];
    // The full file name of the module as the loader found it.
    const std::string libraryPath = platform::GetModuleFileName(module_);
    if (!libraryPath.empty())
        wisdomPath_ = WisdomFilePath(libraryPath);
    ImportWisdom();
    return true;
}

void CFFTWLibrary::ImportWisdom()
{
    if (!fftw_import_wisdom || wisdomPath_.empty())
        return;
    std::FILE* file = std::fopen(wisdomPath_.c_str(), "rb");
    if (!file)
        return; // no wisdom yet
    fftw_import_wisdom(&ReadWisdomChar, file);
    std::fclose(file);
}

void CFFTWLibrary::ExportWisdom()
{
    if (!fftw_export_wisdom || wisdomPath_.empty())
        return;
    if (!platform::MakeFolders(FolderOf(wisdomPath_)))
        return;
    // Replaced as a whole, so that a process reading it meanwhile (or two
    // programs exiting together) never sees half a file.
    std::string text;
    fftw_export_wisdom(&WriteWisdomChar, &text);
    platform::ReplaceFileAtomically(wisdomPath_, text);
}

void CFFTWLibrary::Unload()
{
    std::lock_guard lock(GetFFTWLock());
    for (int k = kSlotCount - 1; k >= 0; --k)
        plans_[k].Reset();
    if (!module_)
        return;
    ExportWisdom();
    // FFTW keeps planner and wisdom memory until fftw_cleanup; once the
    // module is closed nothing could free it any more.
    auto& users = ModuleUsers();
    if (--users[module_] <= 0) {
        users.erase(module_);
        using CleanupFn = void (*)();
        if (auto cleanup = reinterpret_cast<CleanupFn>(platform::GetProcAddress(module_, "fftw_cleanup")))
            cleanup();
    }
    platform::FreeLibrary(module_);
    module_ = nullptr;
}

CFFTWPlan& CFFTWLibrary::GetPlan(std::uint64_t n)
{
    const int k = SlotIndex(n);
    CFFTWPlan& plan = plans_[k];
    if (plan.IsReady())
        return plan;
    std::lock_guard lock(GetFFTWLock());
    if (!plan.IsReady())
        plan.Initialize(this, std::uint64_t(1) << k);
    return plan;
}

namespace {
CFFTWLibrary* g_library = nullptr;

void TearDownLibrary()
{
    std::lock_guard lock(GetFFTWLock());
    if (g_library)
        g_library->Unload();
}
} // namespace

CFFTWLibrary& GetFFTWLibrary()
{
    // Every transform of the dispatchers asks for the record, so once made
    // it is found without the lock.
    static std::atomic<CFFTWLibrary*> made{nullptr};
    if (CFFTWLibrary* library = made.load(std::memory_order_acquire))
        return *library;
    // The lock before the guard of the local below: a thread holding the
    // lock may call here while another one makes the record.
    std::lock_guard lock(GetFFTWLock());
    // Kept for the whole process; the teardown at exit unloads it and the
    // object itself is never destroyed, so a late caller finds it unloaded.
    static CFFTWLibrary* library = [] {
        auto* lib = new CFFTWLibrary;
        lib->Load(LibraryFileName().c_str());
        g_library = lib;
        std::atexit(&TearDownLibrary);
        return lib;
    }();
    made.store(library, std::memory_order_release);
    return *library;
}

void SetFFTWLibraryFileName(const char* fileName)
{
    std::lock_guard lock(GetFFTWLock());
    LibraryFileName() = fileName;
}

} // namespace DSP

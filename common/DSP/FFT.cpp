#include "common/DSP/FFT.h"

#include "common/DSP/FFTW.h"
#include "common/GenericUtility/ProcessorInfo.h"
#include "platform/core/Processor.h"

namespace DSP {

namespace {

// Until the selection has run (a call from another static initialiser that
// comes first), each slot selects the build and then forwards the call.
void FirstComplexDFT(std::int64_t n, std::int64_t d, double* a)
{
    SelectFFTEntries(), FFTEntryTable.ComplexDFT(n, d, a);
}
void FirstRealDFT(std::int64_t n, std::int64_t d, double* a) { SelectFFTEntries(), FFTEntryTable.RealDFT(n, d, a); }
void FirstDCT(std::int64_t n, std::int64_t d, double* a) { SelectFFTEntries(), FFTEntryTable.DCT(n, d, a); }
void FirstDST(std::int64_t n, std::int64_t d, double* a) { SelectFFTEntries(), FFTEntryTable.DST(n, d, a); }
void FirstCosineRDFT(std::int64_t n, double* a) { SelectFFTEntries(), FFTEntryTable.CosineRDFT(n, a); }
void FirstSineRDFT(std::int64_t n, double* a) { SelectFFTEntries(), FFTEntryTable.SineRDFT(n, a); }

bool g_selected = false;
bool g_avx2 = false;

} // namespace

constinit FFTEntries FFTEntryTable{&FirstComplexDFT, &FirstRealDFT,    &FirstDCT,
                                   &FirstDST,        &FirstCosineRDFT, &FirstSineRDFT};
bool FFTWEnabled = false;

bool FFT::CanRunAvx2Build()
{
    // The processor record's AVX2 flag; the build also executes fused
    // multiply-adds and needs the system to save the YMM state.
    if (!GenericUtility::GetProcessorInfo().AVX2)
        return false;
    std::uint32_t r[4] = {};
    if (!platform::Cpuid(1, 0, r))
        return false;
    const bool fma = (r[2] & (1u << 12)) != 0;
    const bool osxsave = (r[2] & (1u << 27)) != 0;
    const bool avx = (r[2] & (1u << 28)) != 0;
    return fma && osxsave && avx && (platform::GetEnabledRegisterState() & 0x6) == 0x6;
}

void SelectFFTEntries()
{
    if (g_selected)
        return;
    g_avx2 = FFT::CanRunAvx2Build();
    FFTEntryTable = g_avx2 ? FFT::Avx2::Entries : FFT::Sse2::Entries;
    g_selected = true;
}

bool IsAvx2FFTSelected()
{
    SelectFFTEntries();
    return g_avx2;
}

namespace {
// Before the entry point, in this order: the FFTW lock, then the table.
[[maybe_unused]] const bool g_lockCreated = (GetFFTWLock(), true);
[[maybe_unused]] const bool g_tableFilled = (SelectFFTEntries(), true);

bool UseFFTW() { return FFTWEnabled && GetFFTWLibrary().IsLoaded(); }
} // namespace

void ForwardRealFFT(double* data, std::size_t n)
{
    // A failed FFTW operation leaves the data untouched: the built-in
    // transform then serves, so a caller never gets an untransformed array.
    if (UseFFTW() && GetFFTWLibrary().GetPlan(n).Forward(data))
        return;
    RealDFT(static_cast<std::int64_t>(n), 1, data);
}

void InverseRealFFT(double* data, std::size_t n)
{
    if (UseFFTW() && GetFFTWLibrary().GetPlan(n).Inverse(data))
        return;
    RealDFT(static_cast<std::int64_t>(n), -1, data);
}

std::size_t PowerSpectrumCosineTransform(double* data, std::size_t n)
{
    ForwardRealFFT(data, n);
    const std::size_t h = n / 2;
    const double nyquist = data[1];
    data[0] = data[0] * data[0];
    for (std::size_t k = 1; k < h; ++k)
        data[k] = data[2 * k] * data[2 * k] + data[2 * k + 1] * data[2 * k + 1];
    data[h] = nyquist * nyquist;
    data[0] *= 0.5;
    data[h] *= 0.5;
    if (UseFFTW() && GetFFTWLibrary().GetPlan(h).CosineTransform(data))
        return h + 1;
    CosineRDFT(static_cast<std::int64_t>(h), data);
    return h + 1;
}

} // namespace DSP

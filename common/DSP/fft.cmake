# The built-in FFT is compiled twice from one source: an AVX2 build whose
# products and sums become fused multiply-adds, and an SSE2 build that rounds
# each operation. The table of entry points picks one at start-up.
set(KORVEX_FFT_KERNEL ${CMAKE_CURRENT_LIST_DIR}/FFT/Kernel.cpp)

foreach(build Avx2 Sse2)
  add_library(korvex_fft_${build} OBJECT ${KORVEX_FFT_KERNEL})
  target_include_directories(korvex_fft_${build} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(korvex_fft_${build} PRIVATE KORVEX_FFT_BUILD=${build})
  target_compile_options(korvex_fft_${build} PRIVATE -O3)
  target_sources(korvex_common PRIVATE $<TARGET_OBJECTS:korvex_fft_${build}>)
endforeach()
target_compile_options(korvex_fft_Avx2 PRIVATE -mavx2 -mfma -ffp-contract=fast)
target_compile_options(korvex_fft_Sse2 PRIVATE -msse2 -mno-avx -mno-fma -ffp-contract=off)

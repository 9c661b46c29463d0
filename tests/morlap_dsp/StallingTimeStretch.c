/* Accepts every call but stops writing output after 1000 frames. */
#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>

/* Frames handed out since the last create or reset; one count for the whole library, whatever
   handle is passed. */
static int32_t written;
/* Only its address is used, as a non-null handle. */
static int handle;

void* DiracCreateInterleaved(int32_t lambda, int32_t quality, int32_t channels, float rate, void* read)
{
    (void)lambda; (void)quality; (void)channels; (void)rate; (void)read;
    written = 0;
    return &handle;
}
int32_t DiracSetProperty(int32_t property, double value, void* h) { (void)property; (void)value; (void)h; return 0; }
void DiracReset(bool clear, void* h) { (void)clear; (void)h; written = 0; }
int32_t DiracProcessInterleaved(float* data, int32_t frames, void* user, void* h)
{
    (void)user; (void)h;
    /* With 900 written, a request for 300 gets 100, and later calls get 0 until a reset. */
    int32_t n = 1000 - written;
    if (n > frames)
        n = frames;
    if (n < 0)
        n = 0;
    for (int32_t i = 0; i < n; ++i)
        data[i] = 0.25f;
    written += n;
    return n;
}
void DiracDestroy(void* h) { (void)h; }

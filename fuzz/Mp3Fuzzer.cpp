// MP3 files decoded the way Quillet runs: the whole stream into a WAV file.
#include "FuzzInput.h"

#include "Quillet/Quillet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input(".mp3");
    static fuzz::InputFile output(".wav");
    Quillet::Run({input.Write(data, size), output.Path()});
    return 0;
}

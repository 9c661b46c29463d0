// The progress records a child program writes into the channel the analyser
// made: the command processor's and the converter's, in any bytes.
#include "FuzzInput.h"
#include "PeerBlock.h"

#include "common/Utils/ProgressChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::PeerBlock channel(L"progress", Utils::ProgressChannel::kDataBytes);
    channel.Write(data, size);
    Utils::EditProgressRecord edit;
    if (Utils::EditProgressRecord::Read(channel.Creator(), edit) && edit.word.size() > 255)
        std::abort();
    Utils::ConvertProgressRecord convert;
    Utils::ConvertProgressRecord::Read(channel.Creator(), convert);
    return 0;
}

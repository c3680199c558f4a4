#pragma once

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::hosttest
{

inline bool sameIid (const Steinberg::TUID a, const Steinberg::TUID b)
{
    return std::memcmp (a, b, sizeof (Steinberg::TUID)) == 0;
}

// The stream a host hands to getState, setState and the compatibility query. It lives on
// the test's stack, so releasing it never deletes it; the count is kept so a test can see
// that the plug-in gave back every reference it took.
class Vst3MemoryStream : public Steinberg::IBStream
{
public:
    Vst3MemoryStream() = default;
    // A read hands over at most `maxBytesPerRead` bytes, as a stream over a file, a pipe or
    // a host's own chunked storage may: a reader has all the data only once it has read
    // until the stream runs dry.
    explicit Vst3MemoryStream (std::vector<std::uint8_t> initialBytes,
                               Steinberg::int32 maxBytesPerRead = std::numeric_limits<Steinberg::int32>::max()) :
        bytes (std::move (initialBytes)), readLimit (std::max<Steinberg::int32> (1, maxBytesPerRead))
    {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (sameIid (iid, Steinberg::FUnknown_iid) || sameIid (iid, Steinberg::IBStream_iid))
        {
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesRead) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;

        const auto available = (std::int64_t) bytes.size() - position;
        const auto count = (Steinberg::int32) std::max<std::int64_t> (0, std::min<std::int64_t> ({ numBytes, readLimit, available }));

        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;

        const auto end = (size_t) position + (size_t) numBytes;

        if (end > bytes.size())
            bytes.resize (end);

        if (numBytes > 0)
            std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);

        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 offset, Steinberg::int32 mode,
                                        Steinberg::int64* result) override
    {
        std::int64_t base = 0;

        switch (mode)
        {
            case kIBSeekSet: base = 0; break;
            case kIBSeekCur: base = position; break;
            case kIBSeekEnd: base = (std::int64_t) bytes.size(); break;
            default: return Steinberg::kInvalidArgument;
        }

        if (base + offset < 0)
            return Steinberg::kInvalidArgument;

        position = base + offset;

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* result) override
    {
        if (result == nullptr)
            return Steinberg::kInvalidArgument;

        *result = position;
        return Steinberg::kResultOk;
    }

    const std::vector<std::uint8_t>& data() const noexcept { return bytes; }
    std::string text() const { return { bytes.begin(), bytes.end() }; }
    int referenceCount() const noexcept { return references; }
    void rewind() noexcept { position = 0; }

private:
    std::vector<std::uint8_t> bytes;
    std::int64_t readLimit = std::numeric_limits<Steinberg::int32>::max();
    std::int64_t position = 0;
    int references = 1;
};

// A stream that also tells its size, as the memory and file streams of most hosts do, so
// that a reader may take the data by its size rather than until the stream runs dry.
class Vst3SizedStream final : public Vst3MemoryStream, public Steinberg::ISizeableStream
{
public:
    using Vst3MemoryStream::Vst3MemoryStream;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (! sameIid (iid, Steinberg::ISizeableStream_iid))
            return Vst3MemoryStream::queryInterface (iid, object);

        addRef();
        *object = static_cast<Steinberg::ISizeableStream*> (this);
        return Steinberg::kResultOk;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return Vst3MemoryStream::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return Vst3MemoryStream::release(); }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64) data().size();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kNotImplemented; }
};

} // namespace quorvane::hosttest

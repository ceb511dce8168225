#pragma once
// The frame procedures every transport offers to the link object. Each reports only
// success or failure; a refused command or block is a success with status 0.

#include "vemlink/LinkHooks.h"
#include "vemlink/QWViaDev.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vemlink {

struct TransferRequest {
    std::uint8_t *buffer = nullptr; // read: filled; write: sent (not modified)
    std::size_t length = 0;
    std::uint8_t machine = 0;
    std::uint8_t command = 0;
    std::uint32_t parameter = 0;
    std::uint32_t value = 0; // in: the caller's value; out: the last reply's value
    std::uint16_t status = 0;
    int timeoutMs = 0;
    std::size_t blockSize = 1024;
    const LinkProgress *progress = nullptr;
    // Read only: when given, the data lands here instead of `buffer`, which grows block by
    // block as the data arrives, so a length the terminal claims costs nothing before its
    // data comes.
    std::vector<std::uint8_t> *sink = nullptr;
};

class LinkTransport {
public:
    virtual ~LinkTransport() = default;
    virtual bool plainCommand(std::uint8_t machine, std::uint8_t command, std::uint32_t parameter,
                              std::uint32_t &value, std::uint16_t &status, int timeoutMs) = 0;
    virtual bool dataRead(TransferRequest &request) = 0;
    virtual bool dataWrite(TransferRequest &request) = 0;
    virtual bool powerOffHeader(std::uint8_t machine, std::uint8_t command) = 0;
    virtual bool wakeUp() = 0;
    virtual void close() = 0;
};

// How one block of a transfer ended.
enum class BlockOutcome { Accepted, Refused, Failed };

void reportProgress(const LinkProgress *progress, int percent);

// Runs a transfer block by block through `exchange(k, span, value)`, which performs one
// block with its own attempts and returns its outcome, setting `value` to the reply's.
// Fills status and value of the request and reports progress.
template <typename Exchange>
bool runBlockTransfer(TransferRequest &request, bool networkWriteProgress, Exchange exchange);

} // namespace vemlink

#include "vemlink/LinkFrames.h"

namespace vemlink {

// The header that asks for block k of a transfer.
inline Header blockHeader(const TransferRequest &request, std::size_t k, BlockSpan span, std::uint32_t value)
{
    Header header;
    header.machine = request.machine;
    header.command = request.command;
    header.parameter = request.parameter;
    header.value = static_cast<std::uint16_t>(value);
    header.index = static_cast<std::uint16_t>(k);
    header.length = static_cast<std::uint16_t>(span.length);
    return header;
}

template <typename Exchange>
bool runBlockTransfer(TransferRequest &request, bool networkWriteProgress, Exchange exchange)
{
    request.status = 1;
    if (request.length == 0)
        return true;
    if ((request.buffer == nullptr && request.sink == nullptr) || request.blockSize == 0)
        return false;
    const std::size_t blocks = blockCount(request.length, request.blockSize);
    const std::uint32_t inValue = request.value;
    for (std::size_t k = 0; k < blocks; ++k) {
        const BlockSpan span = blockSpan(k, request.length, request.blockSize);
        std::uint32_t value = inValue;
        if (request.sink) {
            request.sink->resize(span.offset + span.length);
            request.buffer = request.sink->data();
        }
        const BlockOutcome outcome = exchange(k, span, value);
        if (request.sink && outcome != BlockOutcome::Accepted)
            request.sink->resize(span.offset);
        if (outcome == BlockOutcome::Failed)
            return false;
        request.value = value;
        if (outcome == BlockOutcome::Refused) {
            request.status = 0;
            if (!networkWriteProgress)
                reportProgress(request.progress, 100);
            return true;
        }
        reportProgress(request.progress, networkWriteProgress
                                             ? netWriteProgress(k + 1, request.length, request.blockSize)
                                             : blockProgress(k + 1, request.length, request.blockSize));
    }
    if (!networkWriteProgress)
        reportProgress(request.progress, 100);
    return true;
}

} // namespace vemlink

#include "OpensAhead.h"

#include <algorithm>

void OpensAhead::Offer(const QString &path, const QString &otherwise, ByteSource::Copying copying)
{
    std::unique_ptr<ByteSource> source = OpenFileSource(path, otherwise);
    if (source)
        source->Start(copying, false);
    offered.push_back({path, otherwise, std::move(source)});
}

std::unique_ptr<ByteSource> OpensAhead::Take(const QString &path, const QString &otherwise)
{
    const auto found = std::find_if(offered.begin(), offered.end(), [&](const Entry &entry) {
        return entry.path == path && entry.otherwise == otherwise;
    });
    if (found == offered.end()) {
        // The run has gone another way: the files offered would only stand
        // in the reader's way, before the one this job waits for.
        Clear();
        return nullptr;
    }
    // Files offered before it were passed by.
    std::unique_ptr<ByteSource> source = std::move(found->source);
    offered.erase(offered.begin(), found + 1);
    return source;
}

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
    if (found == offered.end())
        return nullptr; // a file that was not offered, such as the run's first
    // Files offered before it were passed by: the run has gone another way.
    std::unique_ptr<ByteSource> source = std::move(found->source);
    offered.erase(offered.begin(), found + 1);
    return source;
}

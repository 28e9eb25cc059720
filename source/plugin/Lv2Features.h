#pragma once

// A host's LV2 feature by its URI.

#include <lv2/core/lv2.h>

#include <cstring>

namespace lowmancer::lv2
{
// The feature's data, or nullptr (also when the feature is there with no data: `found` tells).
inline const void* featureData(const LV2_Feature* const* features, const char* uri, bool* found = nullptr)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0)
        {
            if (found != nullptr)
                *found = true;
            return (*f)->data;
        }
    return nullptr;
}
} // namespace lowmancer::lv2

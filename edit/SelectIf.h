#pragma once
// Edit::selectIf: the elements of a list of shared pointers for which a predicate holds, in their order
// (the scene pickers filter the scene list with it).

#include <memory>
#include <utility>
#include <vector>

namespace Edit {

template <typename T, typename Predicate>
std::vector<std::shared_ptr<T>> selectIf(const std::vector<std::shared_ptr<T>>& list, Predicate predicate) {
    std::vector<std::shared_ptr<T>> result;
    for (const std::shared_ptr<T>& element : list)
        if (predicate(element)) result.push_back(element);
    return result;
}

}  // namespace Edit

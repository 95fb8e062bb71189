#pragma once
// Component::MultiInstanceComponent: marks a window class of which the program builds several instances
// (each with its own index, title and configuration id). It holds nothing and adds no virtual operations.

namespace Component {

template <class Derived>
class MultiInstanceComponent {
protected:
    MultiInstanceComponent() = default;
    ~MultiInstanceComponent() = default;
};

}  // namespace Component

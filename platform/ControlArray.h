// A control array: elements addressed by index, created at run time. An index outside the array
// gives nullptr from operator() and does nothing in With(), so a bad index never crashes.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace platform
{

template <typename T> class ControlArray
{
public:
    ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    // Creates elements 0..count-1 on parent, named "<name>_<index>". Call once.
    void Create(QWidget* parent, const QString& name, int count)
    {
        parent_ = parent;
        name_ = name;
        for (int i = 0; i < count; ++i)
            Load(i);
    }

    // Creates element index if it does not exist yet; new elements after element 0 copy its
    // size, font and enabled state and start hidden. Returns the element (nullptr for index < 0).
    T* Load(int index)
    {
        if (index < 0)
            return nullptr;
        if (index < int(items_.size()) && items_[std::size_t(index)])
            return items_[std::size_t(index)];
        if (index >= int(items_.size()))
            items_.resize(std::size_t(index) + 1, nullptr);
        T* item = new T(parent_);
        item->setObjectName(name_ + QLatin1Char('_') + QString::number(index));
        item->SetIndex(index);
        if (T* first = index > 0 ? items_[0] : nullptr) {
            item->resize(first->size());
            item->setFont(first->font());
            item->setEnabled(first->isEnabled());
            item->hide();
        }
        items_[std::size_t(index)] = item;
        return item;
    }

    T* operator()(int index) const
    {
        return index >= 0 && index < int(items_.size()) ? items_[std::size_t(index)] : nullptr;
    }

    void With(int index, const std::function<void(T&)>& action) const
    {
        if (T* item = (*this)(index))
            action(*item);
    }

    void ForEach(const std::function<void(T&)>& action) const
    {
        for (T* item : items_)
            if (item)
                action(*item);
    }

    int Count() const { return int(items_.size()); }
    int UBound() const { return int(items_.size()) - 1; }
    const QString& Name() const { return name_; }

    typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items_.end(); }

private:
    QWidget* parent_ = nullptr;
    QString name_;
    std::vector<T*> items_; // owned by parent_ through Qt
};

} // namespace platform

#pragma once
// What a list model keeps for some of its rows beyond what the store holds (a line written
// from the fields), kept in step as rows are inserted, removed and moved.

#include <map>

template <typename Value>
class RowOverrides {
public:
    const Value* find(int row) const {
        auto it = rows_.find(row);
        return it == rows_.end() ? nullptr : &it->second;
    }
    void set(int row, const Value& value) { rows_[row] = value; }
    void erase(int row) { rows_.erase(row); }
    void clear() { rows_.clear(); }

    // Count rows were inserted at first: those from there on move count down.
    void inserted(int first, int count) {
        remap([first, count](int r) { return r >= first ? r + count : r; });
    }
    // Count rows from first were removed: their values go, those after them move up.
    void removed(int first, int count) {
        rows_.erase(rows_.lower_bound(first), rows_.lower_bound(first + count));
        remap([first, count](int r) { return r >= first + count ? r - count : r; });
    }
    // Row from now stands at to; those between move one towards from.
    void moved(int from, int to) {
        remap([from, to](int r) {
            if (r == from) return to;
            if (from < to && r > from && r <= to) return r - 1;
            if (to < from && r >= to && r < from) return r + 1;
            return r;
        });
    }

private:
    template <typename F>
    void remap(F where) {
        std::map<int, Value> moved;
        for (const auto& [r, value] : rows_) moved[where(r)] = value;
        rows_.swap(moved);
    }

    std::map<int, Value> rows_;
};

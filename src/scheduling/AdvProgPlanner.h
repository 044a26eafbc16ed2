#pragma once
// The planner the options dialog lays dated slots out on, as the advanced-programme files see it:
// items with a column (days from today), a name (the date text) and start and end times. The
// dialog adapts its own control to this; tests use a plain list. UI thread.

#include <QList>
#include <QString>
#include <QTime>

struct AdvPlannerItem {
    int column = 0;     // whole days from today
    QString name;       // the date text, "DD/MM/YYYY"
    QTime start;
    QTime end;          // 00:00:00 for a slot that ends at midnight
    bool operator==(const AdvPlannerItem &) const = default;
};

class AdvProgPlanner {
public:
    virtual ~AdvProgPlanner() = default;
    virtual void beginUpdate() {}
    virtual void endUpdate() {}
    virtual void clearItems() = 0;
    virtual void addItem(const AdvPlannerItem &item) = 0;
    virtual QList<AdvPlannerItem> items() const = 0;   // in the planner's item order
};

// A planner with no window: the items in a list.
class AdvPlannerList : public AdvProgPlanner {
public:
    void clearItems() override { list.clear(); }
    void addItem(const AdvPlannerItem &item) override { list.append(item); }
    QList<AdvPlannerItem> items() const override { return list; }
    QList<AdvPlannerItem> list;
};

// The server's running tables, as its table list says, each with 观战 and how many watch it.
#pragma once

#include "wire/WatchMessages.h"

#include <QWidget>
#include <vector>

class QVBoxLayout;
class QLabel;

class HallWatchList : public QWidget
{
    Q_OBJECT
public:
    explicit HallWatchList(QWidget* parent = nullptr);

    // Lists these tables: those with people at them, in the order given.
    void setTables(const std::vector<wire::TableListEntry>& tables);
    const std::vector<wire::TableListEntry>& shown() const { return shown_; }

signals:
    void watchChosen(const wire::TableListEntry& table);

private:
    QVBoxLayout* rows_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<wire::TableListEntry> shown_;
};

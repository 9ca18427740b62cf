#pragma once
// Base of every source a player can play; the library has one kind, SWDataSource.

class DataSource {
public:
    virtual ~DataSource();
};

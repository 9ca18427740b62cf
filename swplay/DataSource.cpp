/*
 * Gives DataSource's virtual destructor its single, out-of-line definition.
 */
#include "swplay/DataSource.h"

DataSource::~DataSource() = default;

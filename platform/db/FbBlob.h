#pragma once
// Whole-blob reads and writes through the ISC blob calls.
#include <ibase.h>

#include <string>

class TFbApi;

class TFbBlob {
public:
    static std::string Read(const TFbApi& api, isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id);
    static ISC_QUAD Write(const TFbApi& api, isc_db_handle* db, isc_tr_handle* tr, const std::string& bytes);
};

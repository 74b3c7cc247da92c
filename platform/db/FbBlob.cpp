/*
 * Reads or writes a whole blob in segments. Read opens the blob by its id and appends segments
 * until the end-of-blob status; Write creates a new blob, puts the bytes in pieces and returns the
 * id create_blob2 assigned. When a call fails midway, the handle is closed or cancelled with a
 * separate status array, so the raised error is the original one.
 */
#include "platform/db/FbBlob.h"

#include "platform/db/EDatabaseError.h"
#include "platform/db/FbApi.h"

#include <algorithm>

namespace {
// Fits the unsigned short length the segment calls take.
constexpr unsigned short SegmentSize = 32768;
}

std::string TFbBlob::Read(const TFbApi& api, isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    if (api.open_blob2(status, db, tr, &blob, &id, 0, nullptr)) EDatabaseError::Raise(api, status);
    std::string out;
    char buffer[SegmentSize];
    for (;;) {
        unsigned short got = 0;
        // isc_segment means only part of a segment fit in the buffer; the rest comes on the next
        // call, so the bytes are appended like a whole segment.
        ISC_STATUS rc = api.get_segment(status, &blob, &got, SegmentSize, buffer);
        if (rc != 0 && rc != isc_segment) {
            if (rc == isc_segstr_eof) break;
            ISC_STATUS_ARRAY ignored;
            // A separate status array keeps the get_segment error intact for Raise.
            api.close_blob(ignored, &blob);
            EDatabaseError::Raise(api, status);
        }
        out.append(buffer, got);
    }
    if (api.close_blob(status, &blob)) EDatabaseError::Raise(api, status);
    return out;
}

ISC_QUAD TFbBlob::Write(const TFbApi& api, isc_db_handle* db, isc_tr_handle* tr, const std::string& bytes) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    if (api.create_blob2(status, db, tr, &blob, &id, 0, nullptr)) EDatabaseError::Raise(api, status);
    // An empty string puts no segment and stores an empty blob. 70000 bytes go as 32768, 32768 and
    // 4464.
    for (size_t pos = 0; pos < bytes.size(); pos += SegmentSize) {
        auto len = static_cast<unsigned short>(std::min<size_t>(SegmentSize, bytes.size() - pos));
        if (api.put_segment(status, &blob, len, bytes.data() + pos)) {
            ISC_STATUS_ARRAY ignored;
            // Cancelling discards the partly written blob.
            api.cancel_blob(ignored, &blob);
            EDatabaseError::Raise(api, status);
        }
    }
    if (api.close_blob(status, &blob)) EDatabaseError::Raise(api, status);
    return id;
}

// Files an asset names by URI. An asset downloaded from anywhere must not
// pull in any file the user can read, so a relative URI is resolved inside
// the asset's own folder only: an absolute path, a ".." that leaves the
// folder, a symbolic link whose target lies outside, or any scheme but
// "data:" is refused, unless the caller allows files outside.
#ifndef TARNWICK_INTERCHANGE_URI_H_
#define TARNWICK_INTERCHANGE_URI_H_

#include <string>

namespace tarnwick_interchange {

// `uri` with every %XX replaced by its byte.
std::string PercentDecode(const std::string& uri);
// `path` (UTF-8) as a URI reference: bytes outside the unreserved set and
// '/' are %XX-encoded.
std::string PercentEncode(const std::string& path);

// The bytes of what `uri` names, relative to the folder `baseDir` ("" for
// the current one). Data URIs are decoded; other URIs are read as files
// under the rules above. `what` names the referrer in messages ("buffer
// \"b0\""). Throws Error naming `where`, `what` and the URI.
std::string ReadUri(const std::string& baseDir, const std::string& uri, bool allowOutside,
                    const std::string& where, const std::string& what);

}  // namespace tarnwick_interchange

#endif  // TARNWICK_INTERCHANGE_URI_H_

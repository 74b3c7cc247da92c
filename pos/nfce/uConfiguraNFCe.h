#pragma once
// The company's fiscal settings copied from the settings row into the
// fiscal component and its receipt layout before every use: certificate
// (password and serial number; it is loaded again at the next signature or
// HTTPS call), CSC, folders, file options, state, environment, TLS version,
// PDF folder, logo and copies; the authority's answers judged by the clock
// the documents are dated by (AgoraUTC). Windows paths of the row are read
// with "\" turned into "/".
#include <string>

// True when every setting was applied. On a failure the settings applied
// before it stay, `erro` receives the reason and the result is false.
bool ConfiguraNFCe(std::string& erro);


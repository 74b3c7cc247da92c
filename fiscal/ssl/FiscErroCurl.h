#pragma once
// libcurl's failure codes in the words a person reads, for every transfer of
// the fiscal layer (the authority's web services, the mail sender). libcurl's
// own text is English and technical: it goes to the log of failures only.
#include <string>

// What failed, in Portuguese, by libcurl's code (a CURLcode); a code
// without its own text says it is a communication failure and gives the number.
std::string DescreverFalhaCurl(int codigoCurl);

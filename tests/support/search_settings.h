// Where the library keeps a product family's search settings (Search1, which lists the remote
// subnets the devices are searched in), for tests that set them up or read back what a call left.
#pragma once

#include <string>

namespace kmxtest {

// The search settings key of a product family ("Software\<family key>").
inline std::string searchKeyOf(const std::string& familyKey) {
    return familyKey + "\\Kmx\\Shared\\Vlp3\\Settings\\Ruz";
}

}  // namespace kmxtest

// Seals and unseals a text through the installed package.
#include <bolthold/cipher/BlowFish.h>

#include <iostream>

int main()
{
    bolthold::BlowFish cipher;
    const std::string sealed = cipher.EncryptString("consumer");
    const bool ok = sealed.size() == 24 && bolthold::BlowFish().DecryptString(sealed) == "consumer";
    std::cout << (ok ? "sealed and unsealed" : "mismatch") << '\n';
    return ok ? 0 : 1;
}

#include "phonefs/TFileSystemBase.h"

namespace hd::phonefs {

void TFileSystemBase::SetBlockSizeIndex(int index) {
    switch (index) {
    case 0: m_blockSize = 128; break;
    case 1: m_blockSize = 256; break;
    case 2: m_blockSize = 512; break;
    default: m_blockSize = 1024; break;
    }
}

int TFileSystemBase::BlockSizeIndex() const {
    switch (m_blockSize) {
    case 128: return 0;
    case 256: return 1;
    case 512: return 2;
    default: return 3;
    }
}

}  // namespace hd::phonefs

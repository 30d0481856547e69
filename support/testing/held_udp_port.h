#pragma once

namespace tarvel::testing {

// A UDP port held the way another program holds it: bound on every address without address
// reuse, so that a later bind of the same port fails. The system picks the port; it is freed
// when the object goes.
class HeldUdpPort {
  public:
    HeldUdpPort();
    ~HeldUdpPort();
    HeldUdpPort(const HeldUdpPort&) = delete;
    HeldUdpPort& operator=(const HeldUdpPort&) = delete;

    int port() const { return port_; }

  private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace tarvel::testing

#pragma once
// A network of the tests' own: two network namespaces (a server's and a client's) joined by a
// veth pair with addresses in 10.201.0.0/16, so that a test can cut the link between a program
// and its database server. Nothing of it reaches beyond this machine. Needs root (CI runs as
// root); available() says whether it can be made here.

#include <QString>

namespace kavelon::test {

class NetLink {
public:
    // Whether namespaces can be made here: root, iproute2, and a kernel that lets them be made.
    static bool available();
    // nsenter's argument that enters a namespace's network.
    static QString enterArgument(const QString& ns);
    NetLink();
    ~NetLink();
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;

    QString serverNamespace() const { return server_; }
    QString serverAddress() const { return serverAddress_; }
    // Moves the calling thread into the client's namespace: the sockets it makes from then on
    // reach the server over the link.
    void enterClient() const;
    // Takes the client's end of the link down (as a pulled cable), or up again.
    void cut();
    void mend();

private:
    void removeNamespaces() const;
    QString server_, client_, serverAddress_, clientAddress_;
};

} // namespace kavelon::test

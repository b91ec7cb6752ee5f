// Runs the program on a simulated bus, with a real MQTT broker and subscriber.

#include "../app/LiveRun.h"
#include "LocalServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace
{

/// Runs \a program, which must succeed.
void runTool(const QString& program, const QStringList& arguments)
{
    const MonitorRun run = runProgram(program, arguments);
    ASSERT_EQ(run.exitCode, 0) << program.toStdString() << ": " << run.diagnostics.toStdString();
}

/// A broker on a free port, with a directory for the files that it needs.
class Broker
{
public:
    /// Starts the broker with these \a settings.
    void start(const QByteArray& settings = "allow_anonymous true\n")
    {
        // Without "user root", it would become a user who cannot read its files.
        write("broker.conf",
              "user root\nlistener " + QByteArray::number(port) + " 127.0.0.1\n" + settings);
        server = std::make_unique<LocalServer>(MOSQUITTO_PROGRAM,
                                               QStringList{"-c", path("broker.conf")}, port);
    }

    void kill() { server.reset(); }

    QString path(const QString& name) const { return directory.filePath(name); }

    QString write(const QString& name, const QByteArray& content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    QString url(const QString& scheme = "mqtt") const
    {
        return QString("%1://127.0.0.1:%2/fleet/17").arg(scheme).arg(port);
    }

    const quint16 port = freePort();

private:
    const QTemporaryDir directory;
    std::unique_ptr<LocalServer> server;
};

struct Message {
    QString topic; ///< without the prefix
    QByteArray payload;
};

/// Receives all messages of a broker.
class Subscriber
{
public:
    explicit Subscriber(const Broker& broker, const QStringList& options = {})
    {
        process.start(MOSQUITTO_SUB_PROGRAM,
                      QStringList{"-h", "127.0.0.1", "-p", QString::number(broker.port), "-q", "1",
                                  "-t", "fleet/17/#", "-t", brokerTopic, "-F", "%t\\t%p"} +
                          options);
        EXPECT_TRUE(LocalServer::waitUntil([this] {
            read();
            return isSubscribed;
        })) << process.readAllStandardError().toStdString();
    }

    ~Subscriber()
    {
        process.kill();
        process.waitForFinished();
    }

    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    /// The messages so far, oldest first.
    const QVector<Message>& messages()
    {
        read();
        return received;
    }

    /// The newest message of a topic.
    QByteArray newest(const QString& topic)
    {
        read();
        return newestOf.value(topic);
    }

    /// The newest messages that are JSON objects, by name and source of their signals.
    QMap<QString, QJsonObject> statistics()
    {
        read();
        QMap<QString, QJsonObject> objects;
        for (const QByteArray& payload : newestOf) {
            const QJsonObject object = QJsonDocument::fromJson(payload).object();
            if (!object.isEmpty())
                objects[keyOf(object)] = object;
        }
        return objects;
    }

    static QString keyOf(const QJsonObject& signal)
    {
        const QJsonValue source = signal["source"];
        return signal["name"].toString() + ' ' +
               (source.isNull() ? QString() : QString::number(source.toInt()));
    }

    bool waitFor(const QString& topic, const QByteArray& payload)
    {
        return LocalServer::waitUntil([&] { return newest(topic) == payload; });
    }

private:
    void read()
    {
        process.waitForReadyRead(0);
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            const QList<QByteArray> parts = line.split('\t');
            if (parts.constFirst() == brokerTopic) {
                isSubscribed = true;
                continue;
            }
            const QString topic =
                QString::fromUtf8(parts.constFirst()).mid(QString("fleet/17/").size());
            received.append({topic, parts.value(1)});
            newestOf[topic] = parts.value(1);
        }
    }

    const QString brokerTopic = "$SYS/broker/version"; // which every subscriber gets at once
    QProcess process;
    bool isSubscribed = false;
    QVector<Message> received;
    QMap<QString, QByteArray> newestOf;
};

/// The statistics of a replay of the sample, by name and source of their signals.
QMap<QString, QJsonObject> replayedStatistics()
{
    const QJsonArray replayed =
        QJsonDocument::fromJson(replayedSample({"--format", "json"}).toUtf8())["signals"].toArray();
    QMap<QString, QJsonObject> objects;
    for (const QJsonValue signal : replayed)
        objects[Subscriber::keyOf(signal.toObject())] = signal.toObject();
    EXPECT_GT(objects.size(), 5);
    return objects;
}

/// Waits until the published statistics include as many values as the \a replayed ones.
bool waitForAllValues(Subscriber& subscriber, const QMap<QString, QJsonObject>& replayed)
{
    return LocalServer::waitUntil([&] {
        const QMap<QString, QJsonObject> published = subscriber.statistics();
        return std::all_of(replayed.begin(), replayed.end(), [&](const QJsonObject& signal) {
            return published[Subscriber::keyOf(signal)]["count"] == signal["count"];
        });
    });
}

void expectStatisticsOfTheReplay(Subscriber& subscriber)
{
    const QMap<QString, QJsonObject> expected = replayedStatistics();
    const QMap<QString, QJsonObject> published = subscriber.statistics();
    EXPECT_EQ(published.keys(), expected.keys());
    for (const QString& key : expected.keys())
        EXPECT_EQ(QJsonDocument(published[key]).toJson().toStdString(),
                  QJsonDocument(expected[key]).toJson().toStdString());
}

/// Sets an environment variable of programs started during the life of this object.
class Environment
{
public:
    Environment(const char* variable, const QByteArray& value) : name(variable)
    {
        qputenv(name, value);
    }
    ~Environment() { qunsetenv(name); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name;
};

} // namespace

TEST(Mqtt, LastMessagesAreTheStatisticsOfAReplayOfTheSameFrames)
{
    const SimulatedBus bus;
    Broker broker;
    broker.start();
    Subscriber subscriber(broker);
    LiveRun live(bus, {"--mqtt", broker.url()});
    ASSERT_TRUE(subscriber.waitFor("status", "online"));
    bus.send(sampleFile("drive.log"));
    const MonitorRun run = live.end();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, replayedSample());
    EXPECT_EQ(live.messages().section('\n', 0, 0), "mqtt: " + broker.url());
    EXPECT_EQ(run.diagnostics, QString("mqtt: connected\n"));
    ASSERT_TRUE(subscriber.waitFor("status", "offline"));
    EXPECT_EQ(subscriber.messages().constLast().topic, QString("status"));
    expectStatisticsOfTheReplay(subscriber);
    Subscriber later(broker); // gets what the broker has kept
    ASSERT_TRUE(later.waitFor("status", "offline"));
    ASSERT_TRUE(LocalServer::waitUntil(
        [&] { return later.messages().size() == replayedStatistics().size() + 1; }));
    expectStatisticsOfTheReplay(later);
}

TEST(Mqtt, OnlySignalsWithNewValuesAreSentAgain)
{
    const SimulatedBus bus;
    Broker broker;
    broker.start();
    Subscriber subscriber(broker);
    LiveRun live(bus, {"--mqtt", broker.url(), "--publish-every", "0.1"});
    bus.send(sampleFile("drive.log"));
    const QMap<QString, QJsonObject> replayed = replayedStatistics();
    ASSERT_TRUE(waitForAllValues(subscriber, replayed));
    const auto before = subscriber.messages().size();
    const QString topic = "signals/EngineSpeed/0";
    const int count = replayed["EngineSpeed 0"]["count"].toInt();
    bus.send(broker.write("more.log", "(1.0) can0 0CF00400#F1FFAAF42EFFFFFF\n"));
    ASSERT_TRUE(LocalServer::waitUntil([&] {
        return QJsonDocument::fromJson(subscriber.newest(topic))["count"].toInt() == count + 1;
    }));
    QSet<QString> topics;
    for (const Message& message : subscriber.messages().mid(before))
        topics.insert(message.topic);
    topics.remove("signals/ActualEnginePercentTorque/0"); // of the same frame
    topics.remove("signals/EngineTorqueMode/0");
    EXPECT_EQ(topics, QSet<QString>{topic});
    live.end();
    ASSERT_TRUE(subscriber.waitFor("status", "offline"));
    QMap<QString, QByteArray> previous;
    for (const Message& message : subscriber.messages()) {
        EXPECT_NE(previous.value(message.topic), message.payload) << message.topic.toStdString();
        previous[message.topic] = message.payload;
    }
}

TEST(Mqtt, BrokerAnnouncesTheEndOfARunThatIsKilled)
{
    const SimulatedBus bus;
    Broker broker;
    broker.start();
    Subscriber subscriber(broker);
    LiveRun live(bus, {"--mqtt", broker.url()});
    ASSERT_TRUE(subscriber.waitFor("status", "online"));
    live.kill();
    EXPECT_TRUE(subscriber.waitFor("status", "offline"));
}

TEST(Mqtt, RunContinuesWhileTheBrokerIsDown)
{
    const SimulatedBus bus;
    Broker broker;
    broker.start();
    LiveRun live(bus, {"--mqtt", broker.url(), "--publish-every", "0.1"});
    ASSERT_TRUE(live.waitForDiagnostics("mqtt: connected\n"));
    bus.send(sampleFile("drive.log"), {"--speed", "max", "--to", "5.0005"});
    broker.kill();
    ASSERT_TRUE(
        live.waitForDiagnostics("mqtt: connection lost: the broker closed the connection\n"));
    // Takes half a second, so there are several updates.
    bus.send(sampleFile("drive.log"), {"--speed", "10", "--from", "5.0005"});
    broker.start();
    ASSERT_TRUE(live.waitForDiagnostics("mqtt: connected again; skipped updates: "));
    Subscriber subscriber(broker);
    const MonitorRun run = live.end();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, replayedSample());
    ASSERT_TRUE(subscriber.waitFor("status", "offline"));
    expectStatisticsOfTheReplay(subscriber);
    static const QRegularExpression skipped("skipped updates: (\\d+)\n");
    EXPECT_GT(skipped.match(live.messages() + run.diagnostics).captured(1).toInt(), 0);
}

TEST(Mqtt, BrokerThatHasForgottenTheSignalsGetsThemAgain)
{
    const SimulatedBus bus;
    Broker broker;
    broker.start();
    LiveRun live(bus, {"--mqtt", broker.url()});
    bus.send(sampleFile("drive.log"));
    const QMap<QString, QJsonObject> replayed = replayedStatistics();
    {
        Subscriber subscriber(broker);
        ASSERT_TRUE(waitForAllValues(subscriber, replayed));
    }
    broker.kill();
    ASSERT_TRUE(
        live.waitForDiagnostics("mqtt: connection lost: the broker closed the connection\n"));
    broker.start();
    ASSERT_TRUE(live.waitForDiagnostics("mqtt: connected again\n")); // nothing was skipped
    Subscriber subscriber(broker);
    EXPECT_TRUE(waitForAllValues(subscriber, replayed));
    live.end();
}

TEST(Mqtt, RunEndsNormallyIfTheBrokerIsNeverReachable)
{
    const SimulatedBus bus;
    const Broker broker; // not started
    LiveRun live(bus, {"--mqtt", broker.url()});
    ASSERT_TRUE(live.waitForDiagnostics("mqtt: cannot connect: Connection refused\n"));
    bus.send(sampleFile("drive.log"));
    const MonitorRun run = live.end();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, replayedSample());
    EXPECT_TRUE(run.diagnostics.contains("mqtt: the final statistics could not be published"))
        << run.diagnostics.toStdString();
}

TEST(Mqtt, RunEndsEvenIfTheSystemStillWaitsForAnAnswerOfTheBroker)
{
    const SimulatedBus bus;
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), size), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ASSERT_EQ(listen(server, 0), 0);
    const quint16 port = ntohs(address.sin_port);
    QTcpSocket first; // fills the queue of connections, so that the system answers no others
    first.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(first.waitForConnected(10000));
    LiveRun live(bus, {"--mqtt", QString("mqtt://127.0.0.1:%1/p").arg(port)});
    bus.send(sampleFile("drive.log"));
    const MonitorRun run = live.end();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, replayedSample());
    EXPECT_TRUE(run.diagnostics.startsWith("mqtt: the final statistics could not be published"))
        << run.diagnostics.toStdString();
    close(server);
}

TEST(Mqtt, BrokerThatAcknowledgesNothingGetsOneMessageOfEachSignal)
{
    const SimulatedBus bus;
    QTcpServer broker;
    ASSERT_TRUE(broker.listen(QHostAddress::LocalHost));
    LiveRun live(bus, {"--publish-every", "0.1", "--mqtt",
                       QString("mqtt://127.0.0.1:%1/p").arg(broker.serverPort())});
    ASSERT_TRUE(broker.waitForNewConnection(10000));
    const std::unique_ptr<QTcpSocket> connection(broker.nextPendingConnection());
    ASSERT_TRUE(connection->waitForReadyRead(10000));
    connection->readAll();
    connection->write(QByteArray::fromHex("20020000")); // accepts the connection
    ASSERT_TRUE(connection->waitForBytesWritten());
    ASSERT_TRUE(live.waitForDiagnostics("mqtt: connected\n"));
    bus.send(sampleFile("drive.log"), {"--speed", "10"});
    const MonitorRun run = live.end(); // does not wait for ever
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, replayedSample());
    static const QRegularExpression message(
        "^mqtt: the final statistics could not be published; skipped updates: [1-9]\\d*\n");
    EXPECT_TRUE(message.match(run.diagnostics).hasMatch()) << run.diagnostics.toStdString();
    QByteArray received;
    while (connection->waitForReadyRead(1000))
        received += connection->readAll();
    received += connection->readAll();
    EXPECT_EQ(received.count("p/signals/"), replayedStatistics().size());
    EXPECT_EQ(received.count("p/signals/EngineSpeed/0"), 1);
}

namespace
{

/// Starts \a broker with TLS and a certificate for \a host, such as "IP:127.0.0.1". Clients
/// need a certificate too: client.pem and client.key.
void startWithTls(Broker& broker, const QString& host)
{
    const auto request = [&](const QString& name, const QStringList& options) {
        runTool(OPENSSL_PROGRAM,
                QStringList{"req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                            "/CN=" + name, "-keyout", broker.path(name + ".key"), "-out",
                            broker.path(name + ".pem")} +
                    options);
    };
    const QStringList signedByCa{"-CA",     broker.path("ca.pem"),
                                 "-CAkey",  broker.path("ca.key"),
                                 "-addext", "basicConstraints=critical,CA:FALSE"};
    request("ca", {});
    request("otherCa", {});
    request("broker", signedByCa + QStringList{"-addext", "subjectAltName=" + host});
    request("client", signedByCa);
    broker.start("allow_anonymous true\nrequire_certificate true\ncafile " +
                 broker.path("ca.pem").toUtf8() + "\ncertfile " +
                 broker.path("broker.pem").toUtf8() + "\nkeyfile " +
                 broker.path("broker.key").toUtf8() + "\n");
}

QStringList tlsOptions(const Broker& broker, const QString& ca)
{
    return {"--mqtt",        broker.url("mqtts"),      "--mqtt-ca",
            broker.path(ca), "--mqtt-certificate",     broker.path("client.pem"),
            "--mqtt-key",    broker.path("client.key")};
}

} // namespace

TEST(Mqtt, PublishesOverTlsWithAClientCertificate)
{
    const SimulatedBus bus;
    Broker broker;
    startWithTls(broker, "IP:127.0.0.1");
    Subscriber subscriber(broker, {"--cafile", broker.path("ca.pem"), "--cert",
                                   broker.path("client.pem"), "--key", broker.path("client.key")});
    LiveRun live(bus, tlsOptions(broker, "ca.pem"));
    ASSERT_TRUE(subscriber.waitFor("status", "online"));
    bus.send(sampleFile("drive.log"));
    live.end();
    ASSERT_TRUE(subscriber.waitFor("status", "offline"));
    expectStatisticsOfTheReplay(subscriber);
}

TEST(Mqtt, BrokerWithACertificateOfAnotherAuthorityIsRefused)
{
    const SimulatedBus bus;
    Broker broker;
    startWithTls(broker, "IP:127.0.0.1");
    LiveRun live(bus, tlsOptions(broker, "otherCa.pem"));
    EXPECT_TRUE(live.waitForDiagnostics("mqtt: cannot connect: "));
    EXPECT_TRUE(live.waitForDiagnostics("certificate verify failed"));
    live.kill();
    // The authorities that the system trusts do not include it either.
    const QStringList withoutCa{
        "--mqtt",     broker.url("mqtts"),      "--mqtt-certificate", broker.path("client.pem"),
        "--mqtt-key", broker.path("client.key")};
    LiveRun other(bus, withoutCa);
    EXPECT_TRUE(other.waitForDiagnostics("certificate verify failed"));
}

TEST(Mqtt, BrokerWithACertificateForAnotherHostIsRefused)
{
    const SimulatedBus bus;
    Broker broker;
    startWithTls(broker, "DNS:broker.example");
    LiveRun live(bus, tlsOptions(broker, "ca.pem"));
    EXPECT_TRUE(live.waitForDiagnostics("mqtt: cannot connect: "));
    EXPECT_TRUE(live.waitForDiagnostics("certificate verify failed"));
}

TEST(Mqtt, LoginIsReadFromAFileOrTheEnvironment)
{
    const SimulatedBus bus;
    Broker broker;
    const QString passwords = broker.path("passwords");
    runTool(MOSQUITTO_PASSWD_PROGRAM, {"-b", "-c", passwords, "truck", "correct horse"});
    broker.start("password_file " + passwords.toUtf8() + "\n");
    const QString file = broker.write("login", "truck\r\ncorrect horse\r\n");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList options{"--mqtt", broker.url()};
    {
        LiveRun live(bus, options + QStringList{"--mqtt-login", file});
        EXPECT_TRUE(live.waitForDiagnostics("mqtt: connected\n"));
        EXPECT_FALSE(live.messages().contains("every user"));
        live.end();
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadOther);
    {
        LiveRun live(bus, options + QStringList{"--mqtt-login", file});
        EXPECT_TRUE(live.waitForDiagnostics("mqtt: connected\n"));
        EXPECT_TRUE(live.messages().contains("mqtt: --mqtt-login " + file + ": every user"));
        live.end();
    }
    const Environment user("VANTREL_MQTT_USER", "truck");
    const Environment password("VANTREL_MQTT_PASSWORD", "correct horse");
    LiveRun live(bus, options);
    EXPECT_TRUE(live.waitForDiagnostics("mqtt: connected\n"));
    live.end();
}

TEST(Mqtt, WrongPasswordIsReportedWithoutShowingIt)
{
    const SimulatedBus bus;
    Broker broker;
    const QString passwords = broker.path("passwords");
    runTool(MOSQUITTO_PASSWD_PROGRAM, {"-b", "-c", passwords, "truck", "correct horse"});
    broker.start("password_file " + passwords.toUtf8() + "\n");
    const Environment user("VANTREL_MQTT_USER", "truck");
    const Environment password("VANTREL_MQTT_PASSWORD", "battery staple");
    LiveRun live(bus, {"--mqtt", broker.url()});
    EXPECT_TRUE(live.waitForDiagnostics("mqtt: cannot connect: the broker refused the user or the "
                                        "password; check --mqtt-login, or VANTREL_MQTT_USER and "
                                        "VANTREL_MQTT_PASSWORD\n"));
    const MonitorRun run = live.end();
    EXPECT_EQ(run.exitCode, 1); // no frames
    EXPECT_FALSE((live.messages() + run.diagnostics).contains("battery"));
}

TEST(Mqtt, PasswordInTheAddressIsRefusedWithoutShowingIt)
{
    const SimulatedBus bus;
    const MonitorRun run =
        runMonitor(QStringList{"live", "--mqtt", "mqtt://truck:battery#staple@127.0.0.1/fleet"} +
                   bus.options() + sampleOptions());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(
        run.diagnostics.contains("option --mqtt needs an address without a user or a password"))
        << run.diagnostics.toStdString();
    EXPECT_TRUE(run.diagnostics.contains("--mqtt-login"));
    EXPECT_FALSE(run.diagnostics.contains("battery"));
}

TEST(Mqtt, FilesThatCannotBeReadAreReportedBeforeTheRun)
{
    const SimulatedBus bus;
    const auto errorOf = [&bus](const QStringList& options) {
        const MonitorRun run =
            runMonitor(QStringList{"live"} + bus.options() + sampleOptions() + options);
        EXPECT_EQ(run.exitCode, 2);
        return run.diagnostics;
    };
    const QString url = "mqtts://127.0.0.1/fleet";
    for (const char* const option : {"--mqtt-ca", "--mqtt-login"})
        EXPECT_EQ(errorOf({"--mqtt", url, option, "missing"}),
                  QString("%1 missing: No such file or directory\n").arg(option));
    const QString existing = sampleFile("drive.log");
    EXPECT_EQ(errorOf({"--mqtt", url, "--mqtt-key", existing}),
              QString("--mqtt-certificate and --mqtt-key must be given together\n"));
    EXPECT_EQ(errorOf({"--mqtt", "mqtt://127.0.0.1/fleet", "--mqtt-ca", existing}),
              QString("--mqtt-ca is for TLS: it needs --mqtt mqtts://...\n"));
    const Environment password("VANTREL_MQTT_PASSWORD", "battery staple");
    EXPECT_EQ(errorOf({"--mqtt", url}),
              QString("VANTREL_MQTT_PASSWORD is set, but not VANTREL_MQTT_USER\n"));
}

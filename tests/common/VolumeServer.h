#pragma once

#include "LoopbackHttp.h"

#include <QByteArrayList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <atomic>

namespace zanthe::test {

// A keyed volume service on 127.0.0.1, as such services take a JSON POST:
// the key in the X-Api-Key header and in the body's "key", the batch in
// "keywords"; it answers {"tasks": [{"result": [{"keyword", "search_volume",
// "cpc", "competition"}, ...]}]} for the keywords it knows and leaves the
// others out. A request without the key, or whose body is not the JSON
// expected, answers 400 and counts in refused.
class VolumeServer final {
public:
    static constexpr const char* Key = "k3y-of-volumes_42";
    static constexpr const char* KeyVariable = "ZANTHE_TEST_VOLUME_KEY";

    // Set before the run: the server thread only reads them.
    explicit VolumeServer(QMap<QByteArray, int> volumes)
        : m_volumes(std::move(volumes))
    {
        http.on("/v3/volume", [this](const httplib::Request& req, httplib::Response& res) {
            QJsonParseError error;
            const QJsonDocument body =
                QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
            const QJsonObject asked = body.object();
            if (error.error != QJsonParseError::NoError || req.method != "POST" ||
                req.get_header_value("X-Api-Key") != Key ||
                asked.value("key").toString() != QLatin1String(Key) ||
                !asked.value("keywords").isArray() || asked.value("language").toString() != "en") {
                ++refused;
                res.status = 400;
                return;
            }
            QJsonArray result;
            for (const QJsonValue& keyword : asked.value("keywords").toArray()) {
                const QByteArray k = keyword.toString().toUtf8();
                if (!m_volumes.contains(k))
                    continue;
                // Services often give a keyword back in their own letter case.
                result.append(QJsonObject{
                    {"keyword", upperCase ? keyword.toString().toUpper() : keyword.toString()},
                    {"search_volume", m_volumes.value(k)},
                    {"cpc", m_volumes.value(k) / 100.0},
                    {"competition", "LOW"}});
            }
            const QJsonObject answer{{"tasks", QJsonArray{QJsonObject{{"result", result}}}}};
            res.set_content(QJsonDocument(answer).toJson().toStdString(), "application/json");
        });
    }

    QByteArray url() const { return http.base() + "/v3/volume"; }

    // The [Volume Stand-in] section for this server; the key from the environment.
    QByteArray section(int batchSize) const
    {
        return "[Volume Stand-in]\nURL = " + url() + "\nMethod = POST\n" +
               "Header = X-Api-Key: ${" + KeyVariable + "}\n" + "Body = {\"key\": \"${" +
               KeyVariable + "}\", \"language\": \"{language}\", \"keywords\": {keywords}}\n" +
               "Language = en\nBatchSize = " + QByteArray::number(batchSize) +
               "\nItemsPath = tasks[0].result\nKeywordPath = keyword\n"
               "VolumePath = search_volume\nCpcPath = cpc\nCompetitionPath = competition\n";
    }

    // The keywords of each request, in the order asked.
    QList<QByteArrayList> batches() const
    {
        QList<QByteArrayList> out;
        for (const LoopbackHttp::Seen& seen : http.requests()) {
            QByteArrayList keywords;
            for (const QJsonValue& k :
                 QJsonDocument::fromJson(seen.body).object().value("keywords").toArray())
                keywords << k.toString().toUtf8();
            out << keywords;
        }
        return out;
    }

    LoopbackHttp http;
    std::atomic<bool> upperCase{false};
    std::atomic<int> refused{0};

private:
    QMap<QByteArray, int> m_volumes;
};

} // namespace zanthe::test

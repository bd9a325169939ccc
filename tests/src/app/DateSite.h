#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace QuillTest {

// A web site on 127.0.0.1 whose every answer carries the given date header, for the internet date of a play.
// Listens from construction to destruction on a thread of its own.
class DateSite {
public:
	explicit DateSite(std::string date) {
		server.Get("/", [date](const httplib::Request&, httplib::Response& res) {
			res.set_header("Date", date);
			res.set_content("ok", "text/plain");
		});
		port = server.bind_to_any_port("127.0.0.1");
		thread = std::thread([this] { server.listen_after_bind(); });
		while (!server.is_running())
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	~DateSite() {
		server.stop();
		thread.join();
	}
	DateSite(const DateSite&) = delete;
	DateSite& operator=(const DateSite&) = delete;

	std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

private:
	httplib::Server server;
	std::thread thread;
	int port = 0;
};

} // namespace QuillTest

// Printing a typed OpenConfig tree as libyang 2.1 prints its data trees
// (LYD_PRINT_WITHSIBLINGS, formatted, explicit defaults), byte for byte: a
// test holds both printers to the same documents.  One exception: XML text
// holding a CR, which libyang writes as it is and a reader takes for LF.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "oc_typed.h"

namespace zel {

namespace {

bool is_multi(const lysc_node *schema) { return (schema->nodetype & (LYS_LIST | LYS_LEAFLIST)) != 0; }

// Where the instances of sorted[i]'s schema node end.
std::size_t instances_end(std::span<const TypedNode> sorted, std::size_t i) {
    std::size_t end = i + 1;
    while (end < sorted.size() && sorted[end].schema == sorted[i].schema)
        end++;
    return end;
}

class Emitter {
  public:
    Emitter(const TypedTree &tree, TextOutput &out) : tree_(tree), out_(out) {}

  protected:
    void indent(std::size_t level) { out_.spaces(2 * level); }

    const TypedTree &tree_;
    TextOutput &out_;
};

class JsonEmitter : Emitter {
  public:
    using Emitter::Emitter;

    // libyang prints no tree as "{}" and a tree of nodes it leaves out (empty
    // containers) as an object of nothing, over two lines.
    void document() {
        if (tree_.top().empty())
            return out_.put(tree_.no_nodes() ? "{}\n" : "{\n\n}\n");
        out_.put("{\n");
        siblings(tree_.top(), nullptr, 1);
        out_.put("\n}\n");
    }

  private:
    // sorted at `level`, below a node of module parent (null: the top).
    void siblings(std::span<const TypedNode> sorted, const lys_module *parent, std::size_t level) {
        for (std::size_t i = 0, end; i < sorted.size(); i = end) {
            end = is_multi(sorted[i].schema) ? instances_end(sorted, i) : i + 1;
            if (i != 0)
                out_.put(",\n");
            indent(level);
            name(sorted[i].schema, parent);
            if (!is_multi(sorted[i].schema)) {
                instance(sorted[i], level);
                continue;
            }
            out_.put("[\n");
            for (std::size_t k = i; k < end; k++) {
                if (k != i)
                    out_.put(",\n");
                indent(level + 1);
                instance(sorted[k], level + 1);
            }
            out_.put('\n');
            indent(level);
            out_.put(']');
        }
    }

    void name(const lysc_node *schema, const lys_module *parent) {
        out_.put('"');
        if (schema->module != parent) {
            out_.put(schema->module->name);
            out_.put(':');
        }
        out_.put(schema->name);
        out_.put("\": ");
    }

    void instance(const TypedNode &n, std::size_t level) {
        if ((n.schema->nodetype & (LYS_LEAF | LYS_LEAFLIST)) != 0)
            return value(n);
        const auto kids = tree_.children(n);
        if (kids.empty())
            return out_.put("{}");
        out_.put("{\n");
        siblings(kids, n.schema->module, level + 1);
        out_.put('\n');
        indent(level);
        out_.put('}');
    }

    void value(const TypedNode &n) {
        switch (n.type) {
        case LY_TYPE_INT8:
        case LY_TYPE_INT16:
        case LY_TYPE_INT32:
        case LY_TYPE_UINT8:
        case LY_TYPE_UINT16:
        case LY_TYPE_UINT32:
        case LY_TYPE_BOOL:
            return out_.put(n.value[0] != '\0' ? n.value : "null");
        case LY_TYPE_EMPTY:
            return out_.put("[null]");
        default:
            return string(n.value);
        }
    }

    void string(std::string_view s) {
        out_.put('"');
        std::size_t plain = 0;
        for (std::size_t i = 0; i < s.size(); i++) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out_.put(s.substr(plain, i - plain));
            plain = i + 1;
            if (c == '"' || c == '\\') {
                out_.put('\\');
                out_.put(static_cast<char>(c));
                continue;
            }
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out_.put(escaped);
        }
        out_.put(s.substr(plain));
        out_.put('"');
    }
};

class XmlEmitter : Emitter {
  public:
    // The modules an identity may name are listed before anything is
    // written: printing allocates nothing.
    XmlEmitter(const TypedTree &tree, const ly_ctx *ctx, TextOutput &out) : Emitter(tree, out) {
        uint32_t i = 0;
        while (const lys_module *m = ly_ctx_get_module_iter(ctx, &i))
            if (m == ly_ctx_get_module_latest(ctx, m->name))
                modules_.push_back(m);
    }

    void document() {
        for (const TypedNode &n : tree_.top())
            node(n, nullptr, 0);
    }

  private:
    void node(const TypedNode &n, const lys_module *parent, std::size_t level) {
        indent(level);
        out_.put('<');
        out_.put(n.schema->name);
        if (n.schema->module != parent)
            attribute("xmlns", n.schema->module->ns);
        if ((n.schema->nodetype & (LYS_LEAF | LYS_LEAFLIST)) != 0)
            return value(n);
        const auto kids = tree_.children(n);
        if (kids.empty())
            return out_.put("/>\n");
        out_.put(">\n");
        for (const TypedNode &k : kids)
            node(k, n.schema->module, level + 1);
        indent(level);
        close(n);
    }

    void attribute(std::string_view name, std::string_view value) {
        out_.put(' ');
        out_.put(name);
        out_.put("=\"");
        escaped(value, kInAttribute);
        out_.put('"');
    }

    void close(const TypedNode &n) {
        out_.put("</");
        out_.put(n.schema->name);
        out_.put(">\n");
    }

    // An identity's module is named by its prefix, declared on the element.
    void value(const TypedNode &n) {
        const std::string_view text = n.value;
        if (n.type != LY_TYPE_IDENT) {
            if (text.empty())
                return out_.put("/>\n");
            out_.put('>');
            escaped(text, kInText);
            return close(n);
        }
        const auto colon = text.find(':');
        const auto m = std::ranges::find(modules_, text.substr(0, colon), [](const lys_module *m) {
            return std::string_view(m->name);
        });
        if (m == modules_.end())
            throw std::runtime_error("no module of the identity " + std::string(text));
        out_.put(" xmlns:");
        out_.put((*m)->prefix);
        out_.put("=\"");
        escaped((*m)->ns, kInAttribute);
        out_.put("\">");
        escaped((*m)->prefix, kInText);
        escaped(text.substr(colon), kInText);
        close(n);
    }

    // Markup as libyang escapes it, and as a character reference what a
    // reader would normalise, so that reading the document gives the value:
    // end-of-line handling turns a CR into LF, attribute-value
    // normalisation turns tab, LF and CR into blanks (XML 1.0, 2.11 and
    // 3.3.3).  One bit a character, all of them below 64.
    static constexpr uint64_t kInText = 1ull << '&' | 1ull << '<' | 1ull << '>' | 1ull << '\r';
    static constexpr uint64_t kInAttribute = kInText | 1ull << '"' | 1ull << '\t' | 1ull << '\n';

    static const char *reference(char c) {
        switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        default: // '\r', the last the masks hold
            return "&#13;";
        }
    }

    void escaped(std::string_view s, uint64_t escapes) {
        std::size_t plain = 0;
        for (std::size_t i = 0; i < s.size(); i++) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 64 || (escapes >> c & 1) == 0)
                continue;
            out_.put(s.substr(plain, i - plain));
            out_.put(reference(s[i]));
            plain = i + 1;
        }
        out_.put(s.substr(plain));
    }

    std::vector<const lys_module *> modules_;
};

} // namespace

void emit_json(const TypedTree &tree, TextOutput &out) { JsonEmitter(tree, out).document(); }

void emit_xml(const TypedTree &tree, const ly_ctx *ctx, TextOutput &out) { XmlEmitter(tree, ctx, out).document(); }

} // namespace zel
